/* The smallest real Windows program: the stub that the signing tests append
   a package to and sign, as a release team signs its setup. */
int main(void) {
    return 0;
}
