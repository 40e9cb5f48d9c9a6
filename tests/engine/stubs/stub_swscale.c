/* Stands in for libswscale with one entry point missing (sws_getCachedContext). */
int swscale_version(void) { return 0; }
void* sws_getContext(void) { return 0; }
void* sws_alloc_context(void) { return 0; }
