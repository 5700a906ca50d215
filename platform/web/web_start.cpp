// The browser's start-up: the page has put the driver file into the current
// directory and set the environment before this runs. There are no signals
// here; the program ends by Esc or by a start-up error, and the page hears of
// it through the runtime's exit.
int egascene_main(void);

int main() { return egascene_main(); }
