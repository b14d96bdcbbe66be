// Compiled only to build the shared precompiled headers (see Norvado.cmake).
