// An area with no sources yet still forms a library.
