// glib names a struct member "signals", which Qt's keyword macro would rewrite.
#ifdef signals
#undef signals
#define HV_RESTORE_SIGNALS
#endif
#include <libsecret/secret.h>
#ifdef HV_RESTORE_SIGNALS
#define signals Q_SIGNALS
#endif

#include "platform/credentials/Keyring.h"
#include <cstdlib>

namespace hv::keyring {

namespace {

constexpr gint64 kTimeoutUs = 3 * G_USEC_PER_SEC;

const SecretSchema *Schema()
{
    static const SecretSchema schema = {
        "org.halvoran.Runvale.OnlineLogin", SECRET_SCHEMA_NONE,
        {{"athlete", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// One asynchronous call, run on a private main context until it ends or the time is up.
struct Call {
    bool done = false;
    bool ok = false;
    bool answered = false;
    gchar *value = nullptr;
};

bool BusPresent()
{
    // Without a session bus address gio would try to launch one: never do that here.
    const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && *address;
}

// Runs start(cancellable, call) and waits for its completion. The Call is on the heap:
// when the service never answers, it is abandoned rather than freed under the callback.
template <typename Start>
Call *Run(Start start)
{
    GMainContext *context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GCancellable *cancellable = g_cancellable_new();
    Call *call = new Call;
    start(cancellable, call);
    gint64 deadline = g_get_monotonic_time() + kTimeoutUs;
    bool cancelled = false;
    while (!call->done) {
        if (!g_main_context_iteration(context, FALSE))
            g_usleep(2000);
        if (g_get_monotonic_time() > deadline) {
            if (cancelled)
                break; // not even the cancellation came back
            g_cancellable_cancel(cancellable);
            cancelled = true;
            deadline = g_get_monotonic_time() + G_USEC_PER_SEC;
        }
    }
    g_main_context_pop_thread_default(context);
    g_object_unref(cancellable);
    if (!call->done) {
        g_main_context_unref(context);
        return nullptr;
    }
    g_main_context_unref(context);
    return call;
}

// A D-Bus or service error means nothing usable answered.
bool Answered(GError *error)
{
    const bool answered = error == nullptr;
    if (error)
        g_error_free(error);
    return answered;
}

void OnLookup(GObject *, GAsyncResult *result, gpointer data)
{
    Call *call = static_cast<Call *>(data);
    GError *error = nullptr;
    call->value = secret_password_lookup_finish(result, &error);
    call->answered = Answered(error);
    call->done = true;
}

void OnStore(GObject *, GAsyncResult *result, gpointer data)
{
    Call *call = static_cast<Call *>(data);
    GError *error = nullptr;
    call->ok = secret_password_store_finish(result, &error);
    call->answered = Answered(error);
    call->done = true;
}

void OnClear(GObject *, GAsyncResult *result, gpointer data)
{
    Call *call = static_cast<Call *>(data);
    GError *error = nullptr;
    secret_password_clear_finish(result, &error);
    call->answered = Answered(error);
    call->ok = call->answered;
    call->done = true;
}

} // namespace

Result Lookup(const std::string &account)
{
    Result r;
    if (!BusPresent())
        return r;
    Call *call = Run([&](GCancellable *c, Call *data) {
        secret_password_lookup(Schema(), c, OnLookup, data, "athlete", account.c_str(), nullptr);
    });
    if (!call)
        return r;
    r.available = call->answered;
    if (call->value) {
        r.found = true;
        r.value = call->value;
        secret_password_free(call->value);
    }
    delete call;
    return r;
}

Result Store(const std::string &account, const std::string &secret)
{
    Result r;
    if (!BusPresent())
        return r;
    const std::string label = "Halvoran Runvale online login (" + account + ")";
    Call *call = Run([&](GCancellable *c, Call *data) {
        secret_password_store(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), c,
                              OnStore, data, "athlete", account.c_str(), nullptr);
    });
    if (!call)
        return r;
    r.available = call->answered && call->ok;
    delete call;
    return r;
}

Result Clear(const std::string &account)
{
    Result r;
    if (!BusPresent())
        return r;
    Call *call = Run([&](GCancellable *c, Call *data) {
        secret_password_clear(Schema(), c, OnClear, data, "athlete", account.c_str(), nullptr);
    });
    if (!call)
        return r;
    r.available = call->answered;
    delete call;
    return r;
}

} // namespace hv::keyring
