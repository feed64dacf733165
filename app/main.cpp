// Placeholder until the command dispatcher lands (next commit).
int main() { return 0; }
