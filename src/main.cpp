// The saver's entry point; the run modes follow the command line.
int main() { return 0; }
