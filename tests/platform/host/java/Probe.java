import java.lang.ref.WeakReference;

// Watches the host objects the bridge handled: a native reference the bridge failed to release
// keeps its object reachable, so it is never collected.
public class Probe {
    private static WeakReference<Activity> activity = new WeakReference<>(null);

    public static void useFreshActivity() {
        HostActivity a = new HostActivity();
        activity = new WeakReference<>(a);
        GamePlayer.currentActivity = a;
    }

    public static boolean releasedAfterGc() throws InterruptedException {
        GamePlayer.currentActivity = new HostActivity();
        for (int i = 0; i < 50 && (activity.get() != null || HostActivity.lastText.get() != null); i++) {
            System.gc();
            Thread.sleep(5);
        }
        return activity.get() == null && HostActivity.lastText.get() == null;
    }
}
