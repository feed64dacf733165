// The engine's player class as the host bridge finds it: a static field with the current activity.
public class GamePlayer {
    public static Activity currentActivity = new HostActivity();
}
