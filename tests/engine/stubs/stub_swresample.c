/* Stands in for libswresample with every function but without its exported version text. */
int swresample_version(void) { return 0; }
void* swr_alloc(void) { return 0; }
int swr_alloc_set_opts2(void) { return 0; }
int swr_init(void) { return 0; }
int swr_is_initialized(void) { return 0; }
int swr_convert(void) { return 0; }
long long swr_get_delay(void) { return 0; }
int swr_get_out_samples(void) { return 0; }
int swr_set_compensation(void) { return 0; }
void swr_free(void) {}
