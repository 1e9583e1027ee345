// The player's program entry lives in the screen-saver library.
int main() { return 0; }
