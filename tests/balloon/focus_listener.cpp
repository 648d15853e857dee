// An assistive technology in miniature, as Orca listens: it registers for focus
// events on the AT-SPI bus and prints one line per control that gains the focus,
// "<role>\t<name>", after a first line "ready" once it listens. It asks the
// focused application for the name and role, so it runs in a process of its own.
#include <atspi/atspi.h>

#include <cstdio>

namespace {

// The event is ours to free (transfer full).
void focused(const AtspiEvent *event)
{
    if (event->detail1 != 1 || !event->source) {
        g_boxed_free(ATSPI_TYPE_EVENT, const_cast<AtspiEvent *>(event));
        return;
    }
    gchar *name = atspi_accessible_get_name(event->source, nullptr);
    gchar *role = atspi_accessible_get_role_name(event->source, nullptr);
    std::printf("%s\t%s\n", role ? role : "", name ? name : "");
    std::fflush(stdout);
    g_free(role);
    g_free(name);
    g_boxed_free(ATSPI_TYPE_EVENT, const_cast<AtspiEvent *>(event));
}

} // namespace

int main()
{
    if (atspi_init() < 0)
        return 1;
    AtspiEventListener *listener = atspi_event_listener_new_simple(&focused, nullptr);
    if (!atspi_event_listener_register(listener, "object:state-changed:focused", nullptr))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    atspi_event_main();
    return 0;
}
