import java.lang.ref.WeakReference;

// A small host activity: records what the game calls so the tests can read it back.
public class HostActivity extends Activity {
    public static int chapingCalls = 0;
    public static String lastArgs = "";
    public static WeakReference<String> lastText = new WeakReference<>(null);

    public void chaping() {
        chapingCalls++;
    }

    // Not public: the bridge must never reach these.
    public static int hiddenCalls = 0;

    private void hiddenPrivate() {
        hiddenCalls++;
    }

    protected void hiddenProtected() {
        hiddenCalls++;
    }

    void hiddenPackage() {
        hiddenCalls++;
    }

    public void boom() {
        throw new IllegalStateException("host failed on purpose");
    }

    public void report(String text, int count, float scale, boolean flag) {
        lastArgs = text + "|" + count + "|" + scale + "|" + flag;
        lastText = new WeakReference<>(text);
    }
}
