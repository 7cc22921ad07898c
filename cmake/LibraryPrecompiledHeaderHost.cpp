// Carries the precompiled header that every library reuses; it is built
// with the libraries' flags and defines nothing.
