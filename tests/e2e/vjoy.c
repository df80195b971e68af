/*
 * vjoy: a scripted game controller for Wine, as a preloaded library.
 *
 * There is no uinput or uhid on the test machines, so no kernel device can be
 * made. Wine's winebus.sys, running inside a winedevice.exe process, turns
 * every SDL2 joystick into a HID device and every SDL2 game controller into a
 * HID gamepad that Wine's XInput serves as a pad. SDL 2.24+ can make virtual
 * joysticks, but only inside the process's own SDL instance. So this library
 * is preloaded (LD_PRELOAD) into the Wine processes of the test prefix and,
 * inside winedevice.exe only, waits for winebus to load and initialise SDL,
 * attaches the virtual devices there, and applies state changes that a test
 * writes as text lines to a FIFO.
 *
 * Environment:
 *   VJOY_DEVICES  comma-separated list; "joystick:BUTTONS:AXES:HATS" or "gamepad"
 *   VJOY_FIFO     path of the command FIFO (made by the test)
 *   VJOY_STATUS   path of a file that this library appends status lines to
 *
 * Commands, one per line (DEV is the device's place in VJOY_DEVICES):
 *   button DEV N 0|1      axis DEV N VALUE (-32768..32767)
 *   hat DEV N BITS        (SDL bits: 1 up, 2 right, 4 down, 8 left, 0 centred)
 *   press DEV N [COUNT]   COUNT times button down then up (default 1)
 *   sync TAG              append "sync TAG" to the status file once every
 *                         change before it has been applied
 *
 * Changes are queued and applied from the virtual device's Update callback,
 * which SDL calls once per joystick update, at most one change per control per
 * update: SDL turns each applied change into one event and winebus each event
 * into one HID report, so a press followed at once by a release reaches the
 * program as two reports instead of being merged into nothing.
 */
#define _GNU_SOURCE
#include <SDL2/SDL.h>

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#define MAX_DEVICES 4
#define MAX_CONTROLS 128
#define QUEUE_SIZE 65536

enum control_kind { CTL_BUTTON, CTL_AXIS, CTL_HAT, CTL_SYNC };

struct change {
    int device;
    int kind;
    int index;
    int value;
    char tag[32];
};

struct device {
    int gamepad;
    int buttons, axes, hats;
    int slot;  /* its place in VJOY_DEVICES, passed to Update */
    SDL_Joystick *joystick;
};

static struct {
    int (*AttachVirtualEx)(const SDL_VirtualJoystickDesc *);
    SDL_Joystick *(*Open)(int);
    int (*SetButton)(SDL_Joystick *, int, Uint8);
    int (*SetAxis)(SDL_Joystick *, int, Sint16);
    int (*SetHat)(SDL_Joystick *, int, Uint8);
    Uint32 (*WasInit)(Uint32);
    const char *(*GetError)(void);
} sdl;

static struct device devices[MAX_DEVICES];
static int device_count;
static int device_slots[MAX_DEVICES];

static pthread_mutex_t queue_lock = PTHREAD_MUTEX_INITIALIZER;
static struct change *queue;
static size_t queue_head, queue_len;

static void status(const char *fmt, ...)
{
    const char *path = getenv("VJOY_STATUS");
    if (!path) return;
    char line[256];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(line, sizeof line - 1, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    if (n > (int)sizeof line - 2) n = (int)sizeof line - 2;
    line[n++] = '\n';
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    /* One write per line, so lines from several processes never interleave. */
    if (write(fd, line, (size_t)n) < 0) { /* nothing more to tell anyone */ }
    close(fd);
}

static void sleep_ms(long ms)
{
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) < 0 && errno == EINTR) {}
}

static int push(const struct change *c)
{
    int ok = 0;
    pthread_mutex_lock(&queue_lock);
    if (queue_len < QUEUE_SIZE) {
        queue[(queue_head + queue_len) % QUEUE_SIZE] = *c;
        ++queue_len;
        ok = 1;
    }
    pthread_mutex_unlock(&queue_lock);
    return ok;
}

static int control_limit(const struct device *d, int kind)
{
    switch (kind) {
    case CTL_BUTTON: return d->buttons;
    case CTL_AXIS: return d->axes;
    case CTL_HAT: return d->hats;
    default: return 0;
    }
}

/* Called by SDL, on winebus's SDL thread, under SDL's joystick lock, once per
 * update of each virtual device; the device's Set calls made here are what SDL
 * reports as this update's events. */
static void SDLCALL update_device(void *userdata)
{
    const int dev = *(const int *)userdata;
    struct device *d = &devices[dev];
    if (!d->joystick) return;

    unsigned char touched[3][MAX_CONTROLS];
    memset(touched, 0, sizeof touched);

    pthread_mutex_lock(&queue_lock);
    size_t kept = 0;
    int blocked = 0;
    for (size_t i = 0; i < queue_len; ++i) {
        struct change *c = &queue[(queue_head + i) % QUEUE_SIZE];
        int apply = 0;
        if (!blocked) {
            if (c->kind == CTL_SYNC) {
                /* A barrier: only once everything before it has gone. */
                if (kept == 0) {
                    status("sync %s", c->tag);
                    continue;
                }
                blocked = 1;
            } else if (c->device == dev && !touched[c->kind][c->index]) {
                apply = 1;
            }
        }
        if (apply) {
            touched[c->kind][c->index] = 1;
            if (c->kind == CTL_BUTTON) sdl.SetButton(d->joystick, c->index, (Uint8)c->value);
            else if (c->kind == CTL_AXIS) sdl.SetAxis(d->joystick, c->index, (Sint16)c->value);
            else sdl.SetHat(d->joystick, c->index, (Uint8)c->value);
            continue;
        }
        /* Keep it, in order, at the front of what remains. */
        queue[(queue_head + kept) % QUEUE_SIZE] = *c;
        ++kept;
    }
    queue_len = kept;
    pthread_mutex_unlock(&queue_lock);
}

static int parse_devices(const char *spec)
{
    char buf[256];
    snprintf(buf, sizeof buf, "%s", spec ? spec : "joystick:12:2:1");
    char *save = NULL;
    for (char *tok = strtok_r(buf, ",", &save); tok && device_count < MAX_DEVICES; tok = strtok_r(NULL, ",", &save)) {
        struct device *d = &devices[device_count];
        memset(d, 0, sizeof *d);
        if (strcmp(tok, "gamepad") == 0) {
            d->gamepad = 1;
            d->buttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
            d->axes = SDL_CONTROLLER_AXIS_MAX;
        } else if (sscanf(tok, "joystick:%d:%d:%d", &d->buttons, &d->axes, &d->hats) != 3 || d->buttons < 0 ||
                   d->axes < 0 || d->hats < 0 || d->buttons > MAX_CONTROLS || d->axes > MAX_CONTROLS ||
                   d->hats > MAX_CONTROLS) {
            status("error bad device %s", tok);
            return 0;
        }
        d->slot = device_count;
        device_slots[device_count] = device_count;
        ++device_count;
    }
    return device_count > 0;
}

static int bind_sdl(void *lib)
{
    sdl.AttachVirtualEx = (int (*)(const SDL_VirtualJoystickDesc *))dlsym(lib, "SDL_JoystickAttachVirtualEx");
    sdl.Open = (SDL_Joystick * (*)(int)) dlsym(lib, "SDL_JoystickOpen");
    sdl.SetButton = (int (*)(SDL_Joystick *, int, Uint8))dlsym(lib, "SDL_JoystickSetVirtualButton");
    sdl.SetAxis = (int (*)(SDL_Joystick *, int, Sint16))dlsym(lib, "SDL_JoystickSetVirtualAxis");
    sdl.SetHat = (int (*)(SDL_Joystick *, int, Uint8))dlsym(lib, "SDL_JoystickSetVirtualHat");
    sdl.WasInit = (Uint32(*)(Uint32))dlsym(lib, "SDL_WasInit");
    sdl.GetError = (const char *(*)(void))dlsym(lib, "SDL_GetError");
    return sdl.AttachVirtualEx && sdl.Open && sdl.SetButton && sdl.SetAxis && sdl.SetHat && sdl.WasInit &&
           sdl.GetError;
}

static void attach_all(void)
{
    for (int i = 0; i < device_count; ++i) {
        struct device *d = &devices[i];
        SDL_VirtualJoystickDesc desc;
        memset(&desc, 0, sizeof desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = d->gamepad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = (Uint16)d->axes;
        desc.nbuttons = (Uint16)d->buttons;
        desc.nhats = (Uint16)d->hats;
        /* pid.codes' test vendor, so no driver of Wine's claims the device. */
        desc.vendor_id = 0x1209;
        desc.product_id = (Uint16)(0x7600 + i);
        if (d->gamepad) {
            desc.button_mask = (1u << d->buttons) - 1u;
            desc.axis_mask = (1u << d->axes) - 1u;
        }
        desc.name = d->gamepad ? "Vantorel Test Pad" : "Vantorel Test Joystick";
        desc.userdata = &device_slots[i];
        desc.Update = update_device;
        const int index = sdl.AttachVirtualEx(&desc);
        if (index < 0) {
            status("error attach %d: %s", i, sdl.GetError());
            continue;
        }
        SDL_Joystick *js = sdl.Open(index);
        if (!js) {
            status("error open %d: %s", i, sdl.GetError());
            continue;
        }
        if (d->gamepad) {
            /* SDL carries triggers as full-range axes: at rest is -32768. */
            sdl.SetAxis(js, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
            sdl.SetAxis(js, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
        }
        __atomic_store_n(&d->joystick, js, __ATOMIC_RELEASE);
        status("attached %d %s buttons=%d axes=%d hats=%d index=%d", i, d->gamepad ? "gamepad" : "joystick",
               d->buttons, d->axes, d->hats, index);
    }
}

static void handle_line(char *line)
{
    char verb[16] = "", tag[32] = "";
    int dev = 0, index = 0, value = 1;
    struct change c;
    memset(&c, 0, sizeof c);
    if (sscanf(line, "sync %31s", tag) == 1) {
        c.kind = CTL_SYNC;
        snprintf(c.tag, sizeof c.tag, "%s", tag);
        push(&c);
        return;
    }
    const int n = sscanf(line, "%15s %d %d %d", verb, &dev, &index, &value);
    if (n < 3 || dev < 0 || dev >= device_count) {
        if (verb[0]) status("error bad command %s", line);
        return;
    }
    c.device = dev;
    c.index = index;
    if (strcmp(verb, "button") == 0) c.kind = CTL_BUTTON;
    else if (strcmp(verb, "axis") == 0) c.kind = CTL_AXIS;
    else if (strcmp(verb, "hat") == 0) c.kind = CTL_HAT;
    else if (strcmp(verb, "press") == 0) c.kind = CTL_BUTTON;
    else {
        status("error bad command %s", line);
        return;
    }
    if (index < 0 || index >= control_limit(&devices[dev], c.kind)) {
        status("error no such control: %s", line);
        return;
    }
    if (strcmp(verb, "press") == 0) {
        const int count = n >= 4 ? value : 1;
        for (int i = 0; i < count; ++i) {
            c.value = 1;
            if (!push(&c)) break;
            c.value = 0;
            if (!push(&c)) break;
        }
        return;
    }
    c.value = value;
    if (!push(&c)) status("error queue full");
}

static void read_commands(const char *path)
{
    /* Opened read-write so that a writer closing its end is not an end of file. */
    int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        status("error cannot open fifo %s", path);
        return;
    }
    char buf[4096];
    size_t have = 0;
    for (;;) {
        ssize_t got = read(fd, buf + have, sizeof buf - 1 - have);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        have += (size_t)got;
        size_t start = 0;
        for (size_t i = 0; i < have; ++i)
            if (buf[i] == '\n') {
                buf[i] = '\0';
                handle_line(buf + start);
                start = i + 1;
            }
        memmove(buf, buf + start, have - start);
        have -= start;
        if (have == sizeof buf - 1) have = 0; /* an over-long line is dropped */
    }
    close(fd);
}

static int read_comm(char *out, size_t size)
{
    int fd = open("/proc/self/comm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    ssize_t n = read(fd, out, size - 1);
    close(fd);
    if (n <= 0) return 0;
    out[n] = '\0';
    char *nl = strchr(out, '\n');
    if (nl) *nl = '\0';
    return 1;
}

static void *controller_thread(void *arg)
{
    (void)arg;
    /* Wine names the process after its exe early in its start-up; only
     * winedevice.exe hosts winebus. Other processes let the thread go. */
    char comm[64] = "";
    for (int i = 0; i < 600; ++i) {
        if (read_comm(comm, sizeof comm) && strstr(comm, ".exe")) break;
        sleep_ms(50);
    }
    if (strcmp(comm, "winedevice.exe") != 0) return NULL;

    /* Several winedevice.exe processes exist; only winebus's loads SDL. */
    void *lib = NULL;
    while (!(lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD))) sleep_ms(50);
    if (!bind_sdl(lib)) {
        status("error SDL too old for virtual joysticks (pid %d)", (int)getpid());
        return NULL;
    }
    while (!(sdl.WasInit(SDL_INIT_JOYSTICK) && sdl.WasInit(SDL_INIT_GAMECONTROLLER))) sleep_ms(20);
    /* Let winebus finish its own set-up after SDL_Init before devices appear. */
    sleep_ms(300);
    status("sdl ready pid %d", (int)getpid());
    attach_all();

    const char *fifo = getenv("VJOY_FIFO");
    if (fifo) read_commands(fifo);
    return NULL;
}

__attribute__((constructor)) static void vjoy_init(void)
{
    /* Only Wine's own processes: never the wineserver or a helper tool. */
    char exe[512];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return;
    exe[n] = '\0';
    const char *base = strrchr(exe, '/');
    base = base ? base + 1 : exe;
    if (strncmp(base, "wine", 4) != 0 || strstr(base, "wineserver")) return;
    if (!parse_devices(getenv("VJOY_DEVICES"))) return;
    queue = calloc(QUEUE_SIZE, sizeof *queue);
    if (!queue) return;

    /* Wine's signal handlers expect a Wine thread; ours must never take one. */
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    pthread_t t;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_create(&t, &attr, controller_thread, NULL);
    pthread_attr_destroy(&attr);
    pthread_sigmask(SIG_SETMASK, &old, NULL);
}
