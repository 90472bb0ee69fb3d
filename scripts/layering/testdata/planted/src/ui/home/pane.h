/* Declares a function that takes nothing and returns an int. */
int paneValue();
