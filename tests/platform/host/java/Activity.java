// Stands in for the platform's activity base class in the desktop JNI tests.
public class Activity {
}
