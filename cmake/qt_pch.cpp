// The object that carries the UI libraries' shared precompiled header.
