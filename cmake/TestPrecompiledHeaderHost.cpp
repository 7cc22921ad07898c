// Carries the precompiled header that every test executable reuses; it is
// built with the tests' flags and does nothing when run.
int main()
{
    return 0;
}
