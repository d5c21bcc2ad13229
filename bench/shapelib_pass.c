/* The same full pass as the engine's benchmark, made with shapelib's DBF reader (Debian's
 * libshp-dev): every field of every live record read as a string by DBFReadStringAttribute.
 * Prints the seconds of the pass and the number of live records:  shapelib_pass <table.dbf> */
#include <shapefil.h>
#include <stdio.h>
#include <time.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: shapelib_pass <table.dbf>\n");
    return 2;
  }
  struct timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  DBFHandle dbf = DBFOpen(argv[1], "rb");
  if (!dbf) {
    fprintf(stderr, "shapelib_pass: cannot open %s\n", argv[1]);
    return 1;
  }
  int records = DBFGetRecordCount(dbf), fields = DBFGetFieldCount(dbf);
  long live = 0;
  size_t bytes = 0; /* keeps the reads from being optimised away */
  for (int r = 0; r < records; ++r) {
    if (DBFIsRecordDeleted(dbf, r)) continue;
    ++live;
    for (int f = 0; f < fields; ++f) {
      const char* s = DBFReadStringAttribute(dbf, r, f);
      if (s) bytes += (unsigned char)s[0];
    }
  }
  DBFClose(dbf);
  clock_gettime(CLOCK_MONOTONIC, &t1);
  printf("%.3f %ld %zu\n", (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) / 1e9, live, bytes);
  return 0;
}
