// Compiled only to build a shared precompiled header (cmake/modules.cmake).
