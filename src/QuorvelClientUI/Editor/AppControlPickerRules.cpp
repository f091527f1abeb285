/*
 * Builds the texts and symbols the app-control picker shows for each app and its items, translated
 * in the picker's context. An item is usable only when it maps to a control type the action
 * allows; isUsable, caption and subtitle all apply that test. groups, shownApp and isNotOffered
 * take the providers and items in the order given.
 */
#include "QuorvelClientUI/Editor/AppControlPickerRules.h"

#include <QCoreApplication>

#include <algorithm>

namespace Quorvel {

namespace {

QString pickerText(const char *text)
{
    return QCoreApplication::translate("AppControlPicker", text);
}

QString typeWord(ControlType type)
{
    switch (type) {
    case ControlType::button:
        return pickerText("Button");
    case ControlType::toggle:
        return pickerText("Switch");
    case ControlType::metric:
        return pickerText("Readout");
    }
    return {};
}

// " · " between the parts of a short status text.
const QString separator = QStringLiteral(" \u00B7 ");

} // namespace

// An item with no control type is never usable, whatever is allowed.
bool AppControlPickerRules::isUsable(const Item &item, const QSet<ControlType> &allowed)
{
    const std::optional<ControlType> type = item.controlType();
    return type && allowed.contains(*type);
}

// A stopped app shows "Not running" instead of a count. Example: a running app with three items,
// two of them of allowed types, gives "2 to use".
QString AppControlPickerRules::caption(const Provider &provider, const QSet<ControlType> &allowed)
{
    if (!provider.isRunning)
        return pickerText("Not running");
    const auto usable =
        std::count_if(provider.controls.cbegin(), provider.controls.cend(),
                      [&allowed](const Item &item) { return isUsable(item, allowed); });
    return pickerText("%1 to use").arg(usable);
}

QString AppControlPickerRules::notOfferedCaption()
{
    return pickerText("not offered now");
}

// Only neighbouring items with the same group merge: groups named A, B, A give three groups.
QList<AppControlPickerRules::Group> AppControlPickerRules::groups(const Provider &provider)
{
    QList<Group> groups;
    for (const Item &item : provider.controls) {
        if (groups.isEmpty() || groups.last().name != item.group)
            groups.append(Group{item.group, {}});
        groups.last().items.push_back(item);
    }
    return groups;
}

// A level's symbol depends on whether it can be set; an unknown kind gets the question mark.
QString AppControlPickerRules::symbol(const Item &item)
{
    if (item.kind == QLatin1String("toggle"))
        return QStringLiteral("switch.2");
    if (item.kind == QLatin1String("button"))
        return QStringLiteral("hand.tap");
    if (item.kind == QLatin1String("level"))
        return item.readOnly ? QStringLiteral("gauge.with.dots.needle.50percent")
                             : QStringLiteral("slider.horizontal.3");
    if (item.kind == QLatin1String("meter"))
        return QStringLiteral("waveform");
    return QStringLiteral("questionmark.circle");
}

// Checks run in order: no type, then a type that is not allowed, then the item's text, then its on
// state, else the bare word. Example: an allowed toggle with no text that is on gives "Switch ·
// On".
QString AppControlPickerRules::subtitle(const Item &item, const QSet<ControlType> &allowed)
{
    const std::optional<ControlType> type = item.controlType();
    if (!type)
        return item.kind == QLatin1String("meter") ? pickerText("A live meter: not supported yet")
                                                   : pickerText("Not supported yet");
    const QString word = typeWord(*type);
    if (!allowed.contains(*type))
        return word + pickerText(": this action can't use it");
    if (item.text)
        return word + separator + *item.text;
    if (item.on)
        return word + separator + (*item.on ? pickerText("On") : pickerText("Off"));
    return word;
}

// A chosen app is kept even if no provider offers it. With none chosen, the first running provider
// is shown, else the first provider; with no providers the result is empty.
QString AppControlPickerRules::shownApp(const std::vector<Provider> &providers, const QString &app)
{
    if (!app.isEmpty() || providers.empty())
        return app;
    const auto running = std::find_if(providers.cbegin(), providers.cend(),
                                      [](const Provider &provider) { return provider.isRunning; });
    return running != providers.cend() ? running->app : providers.front().app;
}

// An empty app never counts as not offered.
bool AppControlPickerRules::isNotOffered(const std::vector<Provider> &providers, const QString &app)
{
    return !app.isEmpty() &&
           std::none_of(providers.cbegin(), providers.cend(),
                        [&app](const Provider &provider) { return provider.app == app; });
}

} // namespace Quorvel
