/* Drives the pointer and keys of an X server through its test extension,
   for the cursor test: waits for the first window, prints its place, then
   runs the actions: "m FX FY" moves to that fraction of the window, "b" is
   a left click, "k KEYSYM" a key stroke. */
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
/* The test extension's calls (its runtime library is present without
   its header). */
int XTestFakeKeyEvent(Display*, unsigned int, Bool, unsigned long);
int XTestFakeButtonEvent(Display*, unsigned int, Bool, unsigned long);
int XTestFakeMotionEvent(Display*, int, int, int, unsigned long);
static Window find(Display* d, Window w, int* x, int* y, int* wd, int* ht) {
  Window r, p, *kids; unsigned n;
  if (!XQueryTree(d, w, &r, &p, &kids, &n)) return 0;
  Window got = 0;
  for (unsigned i = 0; i < n && !got; i++) {
    XWindowAttributes a; XGetWindowAttributes(d, kids[i], &a);
    if (a.map_state == IsViewable && a.width > 100 && a.height > 100) {
      Window c; XTranslateCoordinates(d, kids[i], DefaultRootWindow(d), 0, 0, x, y, &c);
      *wd = a.width; *ht = a.height; got = kids[i];
    }
  }
  if (kids) XFree(kids);
  return got;
}
int main(int argc, char** argv) {
  Display* d = XOpenDisplay(NULL);
  if (!d) { fprintf(stderr, "no display\n"); return 2; }
  int x = 0, y = 0, w = 0, h = 0; Window win = 0;
  for (int i = 0; i < 200 && !win; i++) { win = find(d, DefaultRootWindow(d), &x, &y, &w, &h); if (!win) usleep(50000); }
  if (!win) { fprintf(stderr, "no window\n"); return 3; }
  printf("window %d %d %d %d\n", x, y, w, h); fflush(stdout);
  usleep(300000);
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "m")) { double fx = atof(argv[++i]), fy = atof(argv[++i]);
      XTestFakeMotionEvent(d, DefaultScreen(d), x + (int)(fx * w), y + (int)(fy * h), 0); }
    else if (!strcmp(argv[i], "b")) { XTestFakeButtonEvent(d, 1, True, 0); XTestFakeButtonEvent(d, 1, False, 0); }
    else if (!strcmp(argv[i], "k")) { KeyCode kc = XKeysymToKeycode(d, XStringToKeysym(argv[++i]));
      XTestFakeKeyEvent(d, kc, True, 0); XTestFakeKeyEvent(d, kc, False, 0); }
    XSync(d, False); usleep(200000);
  }
  XCloseDisplay(d); return 0;
}
