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
 *   VJOY_DEVICES  comma-separated list; "joystick:BUTTONS:AXES:HATS[:VID:PID]" (IDs in
 *                 hex, to pose as a controller the controller database knows) or "gamepad"
 *   VJOY_FIFO     path of the command FIFO (made by the test)
 *   VJOY_STATUS   path of a file that this library appends status lines to
 *   VJOY_DETACHED if set to 1, no device is attached until an attach command
 *
 * Commands, one per line (DEV is the device's place in VJOY_DEVICES):
 *   button DEV N 0|1      axis DEV N VALUE (-32768..32767)
 *   hat DEV N BITS        (SDL bits: 1 up, 2 right, 4 down, 8 left, 0 centred)
 *   press DEV N [COUNT]   COUNT times button down then up (default 1)
 *   flood DEV MS [HZ [N]] for MS milliseconds, every button and axis changes
 *                         HZ times a second (default 1000); then
 *                         "flood done ..." with counts. With N, only the
 *                         first N buttons toggle and the axes stay put.
 *   sweep DEV MS [HZ [N]] the same, but only the axes move (the first N of
 *                         them with N), each to a value it did not have at
 *                         the last update, so every report carries a new
 *                         axis value; "flood done ..."
 *   pulse DEV N COUNT HZ  COUNT presses of button N at HZ a second on the
 *                         monotonic clock (each held half a period), a
 *                         turbo's steady beat whatever the update rate
 *   sync TAG              append "sync TAG" to the status file once every
 *                         change before it has been applied
 *   attach DEV            plug the device in (again); "attached DEV ..."
 *   detach DEV            unplug it; "detached DEV" once SDL has let it go
 *
 * Rumble: every request that reaches a device (SDL_JoystickRumble, which
 * winebus calls for XInputSetState on a game controller, and once with zeros
 * when it takes the device) is logged as "rumble DEV LOW HIGH MS", LOW and
 * HIGH the two motors' strengths (0..65535) and MS the monotonic clock.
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
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#define MAX_DEVICES 4
#define MAX_CONTROLS 128
#define RING_SIZE 16384 /* queued changes per control */
#define MAX_SYNCS 64

enum control_kind { CTL_BUTTON, CTL_AXIS, CTL_HAT };

struct ring {
    int head, len;
    int *values;
};

struct device {
    int gamepad;
    int buttons, axes, hats;
    unsigned vendor_id, product_id; /* 0: pid.codes' test IDs */
    struct ring *rings; /* buttons, then axes, then hats */
    SDL_Joystick *joystick;
    /* flood: every button and axis changes at every update until flood_end */
    long long flood_end_ms, flood_start_ms, flood_next_us;
    long flood_period_us;
    long flood_updates, flood_changes;
    int flood_axes_only;
    int flood_count; /* buttons or axes that change; 0 for all of each */
    /* pulse: button pulse_button goes down at pulse_start_us + k * period and
     * up half a period later, for pulse_count presses */
    int pulse_button, pulse_down;
    long pulse_count, pulse_done;
    long long pulse_start_us;
    long pulse_period_us;
};

static struct {
    int (*AttachVirtualEx)(const SDL_VirtualJoystickDesc *);
    SDL_Joystick *(*Open)(int);
    void (*Close)(SDL_Joystick *);
    int (*DetachVirtual)(int);
    int (*NumJoysticks)(void);
    SDL_JoystickID (*InstanceID)(SDL_Joystick *);
    SDL_JoystickID (*DeviceInstanceID)(int);
    int (*SetButton)(SDL_Joystick *, int, Uint8);
    int (*SetAxis)(SDL_Joystick *, int, Sint16);
    int (*SetHat)(SDL_Joystick *, int, Uint8);
    Uint32 (*WasInit)(Uint32);
    const char *(*GetError)(void);
} sdl;

static struct device devices[MAX_DEVICES];
static int device_count;
static int device_slots[MAX_DEVICES];

/* Guards the rings, the flood fields and the pending syncs. */
static pthread_mutex_t queue_lock = PTHREAD_MUTEX_INITIALIZER;
static char sync_tags[MAX_SYNCS][32];
static int sync_count;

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

static long long now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

static long long now_us(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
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

static struct ring *ring_of(struct device *d, int kind, int index)
{
    const int base = kind == CTL_BUTTON ? 0 : kind == CTL_AXIS ? d->buttons : d->buttons + d->axes;
    return &d->rings[base + index];
}

/* Caller holds queue_lock. */
static int push(int dev, int kind, int index, int value)
{
    struct ring *r = ring_of(&devices[dev], kind, index);
    if (r->len == RING_SIZE) return 0;
    r->values[(r->head + r->len) % RING_SIZE] = value;
    ++r->len;
    return 1;
}

static void apply(struct device *d, int kind, int index, int value)
{
    if (kind == CTL_BUTTON) sdl.SetButton(d->joystick, index, (Uint8)value);
    else if (kind == CTL_AXIS) sdl.SetAxis(d->joystick, index, (Sint16)value);
    else sdl.SetHat(d->joystick, index, (Uint8)value);
}

/* Caller holds queue_lock. */
static int all_idle(void)
{
    for (int i = 0; i < device_count; ++i) {
        const struct device *d = &devices[i];
        if (d->flood_end_ms || d->pulse_done < d->pulse_count) return 0;
        const int n = d->buttons + d->axes + d->hats;
        for (int k = 0; k < n; ++k)
            if (d->rings[k].len) return 0;
    }
    return 1;
}

static void flood_step(struct device *d, int dev)
{
    const long long now = now_ms();
    if (now >= d->flood_end_ms) {
        for (int b = 0; b < d->buttons; ++b) sdl.SetButton(d->joystick, b, 0);
        for (int a = 0; a < d->axes; ++a) sdl.SetAxis(d->joystick, a, 0);
        status("flood done dev=%d updates=%ld changes=%ld ms=%lld", dev, d->flood_updates, d->flood_changes,
               now - d->flood_start_ms);
        d->flood_end_ms = 0;
        return;
    }
    /* SDL updates far faster than winebus can hand reports on (its queue then
     * grows without bound), so the flood keeps to the rate it was given. */
    const long long us = now_us();
    if (us < d->flood_next_us) return;
    d->flood_next_us = us + d->flood_period_us;
    if (d->flood_axes_only) {
        /* A step that is prime to the span walks every axis through the whole
         * range without repeating a value for thousands of updates, and each
         * axis is offset so no two of them read alike. */
        const int axes = d->flood_count > 0 && d->flood_count < d->axes ? d->flood_count : d->axes;
        for (int a = 0; a < axes; ++a) {
            const long v = (d->flood_updates * 1237L + a * 7919L) % 60001L - 30000L;
            sdl.SetAxis(d->joystick, a, (Sint16)v);
        }
        d->flood_changes += axes;
    } else if (d->flood_count > 0) {
        const int on = (int)(d->flood_updates & 1);
        const int buttons = d->flood_count < d->buttons ? d->flood_count : d->buttons;
        for (int b = 0; b < buttons; ++b) sdl.SetButton(d->joystick, b, (Uint8)!on);
        d->flood_changes += buttons;
    } else {
        const int on = (int)(d->flood_updates & 1);
        for (int b = 0; b < d->buttons; ++b) sdl.SetButton(d->joystick, b, (Uint8)!on);
        for (int a = 0; a < d->axes; ++a) sdl.SetAxis(d->joystick, a, (Sint16)(on ? -20000 : 20000));
        d->flood_changes += d->buttons + d->axes;
    }
    ++d->flood_updates;
}

/* The schedule is absolute, so a late update delays one edge, never the ones after it. */
static void pulse_step(struct device *d)
{
    const long long us = now_us();
    const long long press_at = d->pulse_start_us + d->pulse_done * d->pulse_period_us;
    if (!d->pulse_down && us >= press_at) {
        sdl.SetButton(d->joystick, d->pulse_button, 1);
        d->pulse_down = 1;
    } else if (d->pulse_down && us >= press_at + d->pulse_period_us / 2) {
        sdl.SetButton(d->joystick, d->pulse_button, 0);
        d->pulse_down = 0;
        ++d->pulse_done;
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

    pthread_mutex_lock(&queue_lock);
    if (d->flood_end_ms) flood_step(d, dev);
    if (d->pulse_done < d->pulse_count) pulse_step(d);
    const int kinds[3] = {CTL_BUTTON, CTL_AXIS, CTL_HAT};
    for (int k = 0; k < 3; ++k) {
        const int n = control_limit(d, kinds[k]);
        for (int i = 0; i < n; ++i) {
            struct ring *r = ring_of(d, kinds[k], i);
            if (!r->len) continue;
            apply(d, kinds[k], i, r->values[r->head]);
            r->head = (r->head + 1) % RING_SIZE;
            --r->len;
        }
    }
    /* A sync is answered once every change queued before it has been applied. */
    if (sync_count && all_idle()) {
        for (int i = 0; i < sync_count; ++i) status("sync %s", sync_tags[i]);
        sync_count = 0;
    }
    pthread_mutex_unlock(&queue_lock);
}

static int parse_devices(const char *list)
{
    char buf[256];
    snprintf(buf, sizeof buf, "%s", list ? list : "joystick:12:2:1");
    char *save = NULL;
    for (char *tok = strtok_r(buf, ",", &save); tok && device_count < MAX_DEVICES; tok = strtok_r(NULL, ",", &save)) {
        struct device *d = &devices[device_count];
        memset(d, 0, sizeof *d);
        if (strcmp(tok, "gamepad") == 0) {
            d->gamepad = 1;
            d->buttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
            d->axes = SDL_CONTROLLER_AXIS_MAX;
        } else if (sscanf(tok, "joystick:%d:%d:%d:%x:%x", &d->buttons, &d->axes, &d->hats, &d->vendor_id,
                          &d->product_id) < 3 || d->buttons < 0 ||
                   d->axes < 0 || d->hats < 0 || d->buttons > MAX_CONTROLS || d->axes > MAX_CONTROLS ||
                   d->hats > MAX_CONTROLS || d->vendor_id > 0xFFFF || d->product_id > 0xFFFF) {
            status("error bad device %s", tok);
            return 0;
        }
        const int controls = d->buttons + d->axes + d->hats;
        d->rings = calloc((size_t)(controls ? controls : 1), sizeof *d->rings);
        if (!d->rings) return 0;
        for (int k = 0; k < controls; ++k)
            if (!(d->rings[k].values = malloc(RING_SIZE * sizeof(int)))) return 0;
        device_slots[device_count] = device_count;
        ++device_count;
    }
    return device_count > 0;
}

static int bind_sdl(void *lib)
{
    sdl.AttachVirtualEx = (int (*)(const SDL_VirtualJoystickDesc *))dlsym(lib, "SDL_JoystickAttachVirtualEx");
    sdl.Open = (SDL_Joystick * (*)(int)) dlsym(lib, "SDL_JoystickOpen");
    sdl.Close = (void (*)(SDL_Joystick *))dlsym(lib, "SDL_JoystickClose");
    sdl.DetachVirtual = (int (*)(int))dlsym(lib, "SDL_JoystickDetachVirtual");
    sdl.NumJoysticks = (int (*)(void))dlsym(lib, "SDL_NumJoysticks");
    sdl.InstanceID = (SDL_JoystickID(*)(SDL_Joystick *))dlsym(lib, "SDL_JoystickInstanceID");
    sdl.DeviceInstanceID = (SDL_JoystickID(*)(int))dlsym(lib, "SDL_JoystickGetDeviceInstanceID");
    sdl.SetButton = (int (*)(SDL_Joystick *, int, Uint8))dlsym(lib, "SDL_JoystickSetVirtualButton");
    sdl.SetAxis = (int (*)(SDL_Joystick *, int, Sint16))dlsym(lib, "SDL_JoystickSetVirtualAxis");
    sdl.SetHat = (int (*)(SDL_Joystick *, int, Uint8))dlsym(lib, "SDL_JoystickSetVirtualHat");
    sdl.WasInit = (Uint32(*)(Uint32))dlsym(lib, "SDL_WasInit");
    sdl.GetError = (const char *(*)(void))dlsym(lib, "SDL_GetError");
    return sdl.AttachVirtualEx && sdl.Open && sdl.Close && sdl.DetachVirtual && sdl.NumJoysticks && sdl.InstanceID &&
           sdl.DeviceInstanceID && sdl.SetButton && sdl.SetAxis && sdl.SetHat && sdl.WasInit && sdl.GetError;
}

/* winebus only offers haptics for a device whose rumble works, so the request
 * is taken: the log is the motor. */
static int SDLCALL rumble_device(void *userdata, Uint16 low, Uint16 high)
{
    const int dev = *(const int *)userdata;
    status("rumble %d %u %u %lld", dev, (unsigned)low, (unsigned)high, now_ms());
    return 0;
}

static void attach_one(int i)
{
    struct device *d = &devices[i];
    if (__atomic_load_n(&d->joystick, __ATOMIC_ACQUIRE)) {
        status("error attach %d: already attached", i);
        return;
    }
    SDL_VirtualJoystickDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = d->gamepad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = (Uint16)d->axes;
    desc.nbuttons = (Uint16)d->buttons;
    desc.nhats = (Uint16)d->hats;
    /* pid.codes' test vendor, so no driver of Wine's claims the device. */
    desc.vendor_id = d->vendor_id ? (Uint16)d->vendor_id : 0x1209;
    desc.product_id = d->vendor_id ? (Uint16)d->product_id : (Uint16)(0x7600 + i);
    if (d->gamepad) {
        desc.button_mask = (1u << d->buttons) - 1u;
        desc.axis_mask = (1u << d->axes) - 1u;
    }
    desc.name = d->gamepad ? "Vantorel Test Pad" : "Vantorel Test Joystick";
    desc.userdata = &device_slots[i];
    desc.Update = update_device;
    desc.Rumble = rumble_device;
    const int index = sdl.AttachVirtualEx(&desc);
    if (index < 0) {
        status("error attach %d: %s", i, sdl.GetError());
        return;
    }
    SDL_Joystick *js = sdl.Open(index);
    if (!js) {
        status("error open %d: %s", i, sdl.GetError());
        return;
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

/* SDL detaches by device index, which shifts as devices come and go, so the
 * index is looked up from the instance that this library opened. */
static void detach_one(int i)
{
    struct device *d = &devices[i];
    SDL_Joystick *js = __atomic_exchange_n(&d->joystick, NULL, __ATOMIC_ACQ_REL);
    if (!js) {
        status("error detach %d: not attached", i);
        return;
    }
    const SDL_JoystickID id = sdl.InstanceID(js);
    sdl.Close(js);
    /* Changes still queued belong to the unplugged device: a replug starts at rest. */
    pthread_mutex_lock(&queue_lock);
    const int n = d->buttons + d->axes + d->hats;
    for (int k = 0; k < n; ++k) d->rings[k].len = 0;
    d->flood_end_ms = 0;
    pthread_mutex_unlock(&queue_lock);
    const int count = sdl.NumJoysticks();
    for (int index = 0; index < count; ++index) {
        if (sdl.DeviceInstanceID(index) != id) continue;
        if (sdl.DetachVirtual(index) < 0) {
            status("error detach %d: %s", i, sdl.GetError());
            return;
        }
        status("detached %d", i);
        return;
    }
    status("error detach %d: SDL no longer lists it", i);
}

static void attach_all(void)
{
    for (int i = 0; i < device_count; ++i) attach_one(i);
}

static void handle_line(char *line)
{
    char verb[16] = "", tag[32] = "";
    int dev = 0, index = 0, value = 1;
    if (sscanf(line, "sync %31s", tag) == 1) {
        pthread_mutex_lock(&queue_lock);
        if (sync_count < MAX_SYNCS) snprintf(sync_tags[sync_count++], sizeof sync_tags[0], "%s", tag);
        pthread_mutex_unlock(&queue_lock);
        return;
    }
    const int n = sscanf(line, "%15s %d %d %d", verb, &dev, &index, &value);
    if (n >= 2 && dev >= 0 && dev < device_count && (strcmp(verb, "attach") == 0 || strcmp(verb, "detach") == 0)) {
        if (verb[0] == 'a') attach_one(dev);
        else detach_one(dev);
        return;
    }
    if (n < 3 || dev < 0 || dev >= device_count) {
        if (verb[0]) status("error bad command %s", line);
        return;
    }
    struct device *d = &devices[dev];
    if (strcmp(verb, "flood") == 0 || strcmp(verb, "sweep") == 0) {
        const int hz = n >= 4 && value > 0 ? value : 1000;
        int count = 0;
        if (sscanf(line, "%*s %*d %*d %*d %d", &count) != 1 || count < 0) count = 0;
        pthread_mutex_lock(&queue_lock);
        d->flood_axes_only = verb[0] == 's';
        d->flood_count = count;
        d->flood_period_us = 1000000L / hz;
        d->flood_next_us = 0;
        d->flood_start_ms = now_ms();
        d->flood_end_ms = d->flood_start_ms + index;
        d->flood_updates = d->flood_changes = 0;
        pthread_mutex_unlock(&queue_lock);
        return;
    }
    if (strcmp(verb, "pulse") == 0) {
        int count = 0, hz = 0;
        if (sscanf(line, "%*s %*d %*d %d %d", &count, &hz) != 2 || count <= 0 || hz <= 0 || index < 0 ||
            index >= d->buttons) {
            status("error bad command %s", line);
            return;
        }
        pthread_mutex_lock(&queue_lock);
        d->pulse_button = index;
        d->pulse_down = 0;
        d->pulse_count = count;
        d->pulse_done = 0;
        d->pulse_period_us = 1000000L / hz;
        d->pulse_start_us = now_us();
        pthread_mutex_unlock(&queue_lock);
        return;
    }
    int kind;
    if (strcmp(verb, "button") == 0 || strcmp(verb, "press") == 0) kind = CTL_BUTTON;
    else if (strcmp(verb, "axis") == 0) kind = CTL_AXIS;
    else if (strcmp(verb, "hat") == 0) kind = CTL_HAT;
    else {
        status("error bad command %s", line);
        return;
    }
    if (index < 0 || index >= control_limit(d, kind)) {
        status("error no such control: %s", line);
        return;
    }
    int ok = 1;
    pthread_mutex_lock(&queue_lock);
    if (strcmp(verb, "press") == 0) {
        const int count = n >= 4 ? value : 1;
        for (int i = 0; i < count && ok; ++i) ok = push(dev, kind, index, 1) && push(dev, kind, index, 0);
    } else {
        ok = push(dev, kind, index, value);
    }
    pthread_mutex_unlock(&queue_lock);
    if (!ok) status("error queue full: %s", line);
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

static int started_as_winedevice(void)
{
    char cmd[1024];
    int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    ssize_t n = read(fd, cmd, sizeof cmd - 1);
    close(fd);
    if (n <= 0) return 0;
    cmd[n] = '\0';
    /* The arguments are NUL-separated: the second is the program. */
    const size_t first = strlen(cmd);
    if ((ssize_t)first + 1 >= n) return 0;
    const char *program = cmd + first + 1;
    const size_t len = strlen(program);
    const char want[] = "\\winedevice.exe";
    const size_t want_len = sizeof want - 1;
    return len >= want_len && strcasecmp(program + len - want_len, want) == 0;
}

static void *controller_thread(void *arg)
{
    (void)arg;
    /* Wine names the process after its exe once its start-up is under way;
     * SDL is looked for only after that. */
    char comm[64] = "";
    for (int i = 0; i < 600; ++i) {
        if (read_comm(comm, sizeof comm) && strstr(comm, ".exe")) break;
        sleep_ms(50);
    }
    if (strcmp(comm, "winedevice.exe") != 0) return NULL;
    /* A line per stage, so that a controller that never appears tells where
     * its process stopped. */
    status("winedevice pid %d", (int)getpid());
    /* Several winedevice.exe processes exist; only winebus's loads SDL. */
    void *lib = NULL;
    while (!(lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD))) sleep_ms(50);
    status("sdl loaded pid %d", (int)getpid());
    if (!bind_sdl(lib)) {
        status("error SDL too old for virtual joysticks (pid %d)", (int)getpid());
        return NULL;
    }
    while (!(sdl.WasInit(SDL_INIT_JOYSTICK) && sdl.WasInit(SDL_INIT_GAMECONTROLLER))) sleep_ms(20);
    /* Let winebus finish its own set-up after SDL_Init before devices appear. */
    sleep_ms(300);
    status("sdl ready pid %d", (int)getpid());
    const char *detached = getenv("VJOY_DETACHED");
    if (!detached || strcmp(detached, "1") != 0) attach_all();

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
    /* Wine starts each program as "wine64 C:\windows\system32\NAME.exe ...".
     * Only winedevice.exe gets a thread of ours: in every other process
     * nothing of this library runs while Wine lays out its memory. */
    if (!started_as_winedevice()) return;
    if (!parse_devices(getenv("VJOY_DEVICES"))) return;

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
