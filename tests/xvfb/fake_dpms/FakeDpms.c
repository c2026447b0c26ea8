/* A stand-in for the X server's DPMS extension, preloaded into the saver
 * where the test's X server has none (Xvfb): the timeouts and the enabled
 * state come from FAKE_DPMS ("standby suspend off enabled"), the monitor's
 * level lives in the file FAKE_DPMS_LEVEL, and every forced level is also
 * appended to FAKE_DPMS_LOG with the time of day in milliseconds. */
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/time.h>

static int ReadLevel(void) {
  const char* path = getenv("FAKE_DPMS_LEVEL");
  FILE* f = path ? fopen(path, "r") : NULL;
  int level = DPMSModeOn;
  if (f) {
    if (fscanf(f, "%d", &level) != 1) level = DPMSModeOn;
    fclose(f);
  }
  return level;
}

Bool DPMSQueryExtension(Display* d, int* event, int* error) {
  (void)d;
  *event = 0;
  *error = 0;
  return True;
}

Bool DPMSCapable(Display* d) {
  (void)d;
  return True;
}

/* The server's DPMS settings as the test gives them in FAKE_DPMS:
   "standby suspend off enabled". */
static int ReadSettings(unsigned* s, unsigned* su, unsigned* o, unsigned* on) {
  const char* settings = getenv("FAKE_DPMS");
  return settings && sscanf(settings, "%u %u %u %u", s, su, o, on) == 4;
}

Status DPMSGetTimeouts(Display* d, CARD16* standby, CARD16* suspend, CARD16* off) {
  unsigned s = 0, su = 0, o = 0, on = 0;
  (void)d;
  if (!ReadSettings(&s, &su, &o, &on)) return False;
  *standby = (CARD16)s;
  *suspend = (CARD16)su;
  *off = (CARD16)o;
  return True;
}

Status DPMSInfo(Display* d, CARD16* level, BOOL* enabled) {
  unsigned s = 0, su = 0, o = 0, on = 0;
  (void)d;
  if (!ReadSettings(&s, &su, &o, &on)) return False;
  *level = (CARD16)ReadLevel();
  *enabled = on ? True : False;
  return True;
}

Status DPMSForceLevel(Display* d, CARD16 level) {
  const char* path = getenv("FAKE_DPMS_LEVEL");
  const char* log = getenv("FAKE_DPMS_LOG");
  struct timeval now;
  FILE* f;
  (void)d;
  if (path && (f = fopen(path, "w"))) {
    fprintf(f, "%d\n", level);
    fclose(f);
  }
  gettimeofday(&now, NULL);
  if (log && (f = fopen(log, "a"))) {
    fprintf(f, "%d %lld\n", level, (long long)now.tv_sec * 1000 + now.tv_usec / 1000);
    fclose(f);
  }
  return True;
}
