// Program entry point (filled in by the issue that builds this program).
int main() { return 0; }
