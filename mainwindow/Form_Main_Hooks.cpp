#include "mainwindow/Form_Main_Hooks.h"

#include <QList>

namespace {

// Every member is a std::function, a QList or a QMap, each a multiple of a pointer's size,
// so the struct is exactly the sum of its members: one left out of the list shows here.
#define HV_HOOK_SIZE(AName) +sizeof(TMainPageHooks::AName)
static_assert(sizeof(TMainPageHooks) == 0 HV_MAIN_PAGE_HOOKS(HV_HOOK_SIZE),
              "a member of TMainPageHooks is missing from HV_MAIN_PAGE_HOOKS in Form_Main_Hooks.h");
#undef HV_HOOK_SIZE

template <class R, class... A> bool Filled(const std::function<R(A...)> &AHook) { return bool(AHook); }
template <class T> bool Filled(const QList<T> &AList) {
    for (const T &item : AList)
        if (item)
            return true;
    return false;
}

// The pages whose commands look up a map member's entry.
struct TKeyedPages {
    const char *member;
    QList<THVActivePage> pages;
};
const TKeyedPages kKeyed[] = {
    // The Export commands of the pages that export their own document.
    {"ExportDocument", {apPlanner, apUser, apGoal, apProgramme}},
    // "Export in email" on every page with exports.
    {"LastExportFile", {apPlanner, apLog, apChart, apUser, apGoal, apHeart, apProgramme}},
};

const char *const kPageNames[10] = {"Calendar", "Log",      "Chart", "StartPage", "Help",
                                    "Athletes", "Exercises", "Goals", "Heart",     "Programmes"};

template <class F> void CheckKeyed(const char *AName, const QMap<int, F> &AMap, QStringList &AEmpty) {
    for (const TKeyedPages &k : kKeyed)
        if (QLatin1String(k.member) == QLatin1String(AName))
            for (THVActivePage page : k.pages)
                if (!AMap.value(int(page)))
                    AEmpty << QStringLiteral("%1[%2]").arg(QLatin1String(AName), QLatin1String(kPageNames[page]));
}
template <class T> void Check(const char *AName, const T &AMember, QStringList &AEmpty) {
    if (!Filled(AMember))
        AEmpty << QLatin1String(AName);
}
template <class F> void Check(const char *AName, const QMap<int, F> &AMember, QStringList &AEmpty) {
    CheckKeyed(AName, AMember, AEmpty);
}

} // namespace

const QMap<QString, QString> &OptionalPageHooks() {
    static const QMap<QString, QString> optional{
        {QStringLiteral("PrintImage"), QStringLiteral("empty: Print and Print Preview use the platform's print and preview")},
        {QStringLiteral("RefreshProgrammes"),
         QStringLiteral("empty: the window's own RefreshProgrammes refills the cards and the calendar's list")},
    };
    return optional;
}

QStringList PageHookNames() {
#define HV_HOOK_NAME(AName) QStringLiteral(#AName),
    return {HV_MAIN_PAGE_HOOKS(HV_HOOK_NAME)};
#undef HV_HOOK_NAME
}

QStringList EmptyPageHooks(const TMainPageHooks &AHooks) {
    QStringList empty;
#define HV_HOOK_CHECK(AName) Check(#AName, AHooks.AName, empty);
    HV_MAIN_PAGE_HOOKS(HV_HOOK_CHECK)
#undef HV_HOOK_CHECK
    QStringList out;
    for (const QString &name : empty)
        if (!OptionalPageHooks().contains(name))
            out << name;
    return out;
}
