// Windows has no file size limit signal: nothing to ignore.
extern "C" void nofsz_() {}
