// A screen reader's load, for tests: it listens to every event of the accessibility
// bus and asks each event's source what it is, and every 50 ms it walks the whole
// tree of one process, asking each object what a screen reader asks as it walks
// (name, role, states, place, relations, and its children by index, one past the
// last too, as when a child went between two questions), with nothing cached on
// its side, so every question reaches the application.
//
//   e2e_atspi_walker PID
//
// It prints "ready" once its listeners are registered and the process's
// application is found. Commands, one a line on its input:
//   walks          -> "walks N nodes M ms T": walks finished so far, objects in
//                     the largest one, and the last one's length in milliseconds
//   press NAME     -> "pressed" or "missing": runs the first action of the first
//                     showing object named NAME
//   where NAME     -> "at X Y W H" or "missing": the desktop box of that object
//   windows        -> "windows N": the windows the application shows to assistive
//                     technology, hidden ones included
// It ends when its input closes.
#include <atspi/atspi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

int g_pid = 0;
AtspiAccessible *g_app = nullptr;
long g_walks = 0;
long g_nodes = 0;
gint64 g_lastWalkUs = 0;
GMainLoop *g_loop = nullptr;

void forget(GError *&error)
{
    if (error)
        g_clear_error(&error);
}

std::string nameOf(AtspiAccessible *object)
{
    GError *error = nullptr;
    gchar *name = atspi_accessible_get_name(object, &error);
    forget(error);
    std::string result = name ? name : "";
    g_free(name);
    return result;
}

// Asks one object what a screen reader asks of each object as it walks: its name,
// role, states, place among its siblings and relations, one call each, as
// nothing is cached.
void read(AtspiAccessible *object)
{
    GError *error = nullptr;
    g_free(atspi_accessible_get_name(object, &error));
    forget(error);
    atspi_accessible_get_role(object, &error);
    forget(error);
    if (AtspiStateSet *states = atspi_accessible_get_state_set(object))
        g_object_unref(states);
    atspi_accessible_get_index_in_parent(object, &error);
    forget(error);
    if (GArray *relations = atspi_accessible_get_relation_set(object, &error)) {
        for (guint i = 0; i < relations->len; ++i)
            g_object_unref(g_array_index(relations, AtspiRelation *, i));
        g_array_free(relations, TRUE);
    }
    forget(error);
    // The child after the last, as a screen reader asks by an index it counted just
    // before a child went: the application must answer with none.
    const gint count = atspi_accessible_get_child_count(object, &error);
    forget(error);
    if (count >= 0) {
        if (AtspiAccessible *gone = atspi_accessible_get_child_at_index(object, count, &error))
            g_object_unref(gone);
        forget(error);
    }
}

enum class Next { Go, Skip, Stop };

// Visits the object and everything under it, as the visitor says: on into the
// object's children, past them, or no further at all.
bool visit(AtspiAccessible *object, int depth, const std::function<Next(AtspiAccessible *)> &each)
{
    if (depth > 64)
        return true;
    const Next next = each(object);
    if (next != Next::Go)
        return next == Next::Skip;
    GError *error = nullptr;
    const gint count = atspi_accessible_get_child_count(object, &error);
    forget(error);
    for (gint i = 0; i < count && i < 2000; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(object, i, &error);
        forget(error);
        if (!child)
            continue;
        const bool go = visit(child, depth + 1, each);
        g_object_unref(child);
        if (!go)
            return false;
    }
    return true;
}

AtspiAccessible *findApplication()
{
    AtspiAccessible *desktop = atspi_get_desktop(0);
    GError *error = nullptr;
    const gint count = atspi_accessible_get_child_count(desktop, &error);
    forget(error);
    AtspiAccessible *found = nullptr;
    for (gint i = 0; i < count && !found; ++i) {
        AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, &error);
        forget(error);
        if (!app)
            continue;
        if (int(atspi_accessible_get_process_id(app, &error)) == g_pid)
            found = app;
        else
            g_object_unref(app);
        forget(error);
    }
    g_object_unref(desktop);
    if (found)
        atspi_accessible_set_cache_mask(found, ATSPI_CACHE_NONE);
    return found;
}

gboolean walk(gpointer)
{
    if (!g_app)
        g_app = findApplication();
    if (!g_app)
        return G_SOURCE_CONTINUE;
    atspi_accessible_clear_cache(g_app);
    const gint64 start = g_get_monotonic_time();
    long nodes = 0;
    visit(g_app, 0, [&nodes](AtspiAccessible *object) {
        read(object);
        ++nodes;
        return Next::Go;
    });
    g_nodes = std::max(g_nodes, nodes);
    g_lastWalkUs = g_get_monotonic_time() - start;
    ++g_walks;
    return G_SOURCE_CONTINUE;
}

// What a screen reader does with an event: looks at its source, and at the child
// an addition or removal names.
void heard(AtspiEvent *event, void *)
{
    if (event->source)
        read(event->source);
    if (G_VALUE_HOLDS(&event->any_data, ATSPI_TYPE_ACCESSIBLE))
        if (auto *child = static_cast<AtspiAccessible *>(g_value_get_object(&event->any_data)))
            read(child);
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

// The first showing object named so, looked for only among showing objects.
AtspiAccessible *findNamed(const std::string &name)
{
    AtspiAccessible *found = nullptr;
    if (!g_app)
        return nullptr;
    visit(g_app, 0, [&](AtspiAccessible *object) {
        if (object == g_app)
            return Next::Go;
        AtspiStateSet *states = atspi_accessible_get_state_set(object);
        const bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
        if (states)
            g_object_unref(states);
        if (!showing)
            return Next::Skip;
        if (nameOf(object) != name)
            return Next::Go;
        found = static_cast<AtspiAccessible *>(g_object_ref(object));
        return Next::Stop;
    });
    return found;
}

void answer(const std::string &line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

gboolean command(GIOChannel *input, GIOCondition, gpointer)
{
    gchar *raw = nullptr;
    gsize length = 0;
    const GIOStatus status = g_io_channel_read_line(input, &raw, &length, nullptr, nullptr);
    if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
        g_main_loop_quit(g_loop);
        return G_SOURCE_REMOVE;
    }
    std::string line = raw ? raw : "";
    g_free(raw);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    GError *error = nullptr;
    if (line == "walks") {
        answer("walks " + std::to_string(g_walks) + " nodes " + std::to_string(g_nodes) + " ms "
               + std::to_string(g_lastWalkUs / 1000));
    } else if (line.rfind("press ", 0) == 0) {
        AtspiAccessible *object = findNamed(line.substr(6));
        bool pressed = false;
        if (object) {
            if (AtspiAction *action = atspi_accessible_get_action_iface(object)) {
                pressed = atspi_action_do_action(action, 0, &error);
                forget(error);
                g_object_unref(action);
            }
            g_object_unref(object);
        }
        answer(pressed ? "pressed" : "missing");
    } else if (line.rfind("where ", 0) == 0) {
        AtspiAccessible *object = findNamed(line.substr(6));
        AtspiRect *box = nullptr;
        if (object) {
            if (AtspiComponent *component = atspi_accessible_get_component_iface(object)) {
                box = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error);
                forget(error);
                g_object_unref(component);
            }
            g_object_unref(object);
        }
        if (box)
            answer("at " + std::to_string(box->x) + ' ' + std::to_string(box->y) + ' ' + std::to_string(box->width)
                   + ' ' + std::to_string(box->height));
        else
            answer("missing");
        g_free(box);
    } else if (line == "windows") {
        const gint count = g_app ? atspi_accessible_get_child_count(g_app, &error) : 0;
        forget(error);
        answer("windows " + std::to_string(count));
    } else {
        answer("unknown");
    }
    return G_SOURCE_CONTINUE;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || (g_pid = std::atoi(argv[1])) <= 0) {
        std::fprintf(stderr, "usage: e2e_atspi_walker PID\n");
        return 2;
    }
    if (atspi_init() < 0) {
        std::fprintf(stderr, "atspi-walker: no accessibility bus\n");
        return 1;
    }
    AtspiEventListener *listener = atspi_event_listener_new(heard, nullptr, nullptr);
    for (const char *kind : {"object:", "window:", "focus:"}) {
        GError *error = nullptr;
        if (!atspi_event_listener_register(listener, kind, &error)) {
            std::fprintf(stderr, "atspi-walker: cannot listen for %s: %s\n", kind, error ? error->message : "?");
            return 1;
        }
    }
    for (int tries = 0; !g_app && tries < 200; ++tries) {
        g_app = findApplication();
        if (!g_app)
            g_usleep(50 * 1000);
    }
    if (!g_app) {
        std::fprintf(stderr, "atspi-walker: process %d has no application on the bus\n", g_pid);
        return 1;
    }
    walk(nullptr);
    answer("ready");
    g_loop = g_main_loop_new(nullptr, FALSE);
    GIOChannel *input = g_io_channel_unix_new(0);
    g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), command, nullptr);
    g_timeout_add(50, walk, nullptr);
    g_main_loop_run(g_loop);
    g_io_channel_unref(input);
    g_object_unref(g_app);
    g_object_unref(listener);
    return 0;
}
