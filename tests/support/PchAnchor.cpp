// The one unit of the library that makes the test programs' shared precompiled header.
