/* Included before every translation unit of the portable wheel's build.
 * glibc 2.29 gave exp, pow, log, exp2 and log2 new symbol versions (faster,
 * without the SVID error handling); the sysroot's headers would bind the
 * calls to those. Binding to the original versions keeps the wheel loadable
 * on older glibc; the results are the same correctly rounded-or-nearly values
 * that the project's accuracy tests check. */
#ifndef KELDA_GLIBC_PINS_H
#define KELDA_GLIBC_PINS_H
__asm__(".symver exp,exp@GLIBC_2.2.5");
__asm__(".symver pow,pow@GLIBC_2.2.5");
__asm__(".symver log,log@GLIBC_2.2.5");
__asm__(".symver exp2,exp2@GLIBC_2.2.5");
__asm__(".symver log2,log2@GLIBC_2.2.5");
#endif
