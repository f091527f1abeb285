/*
 * Connects the host to the controls other applications offer through a Knobwire consumer, which
 * this object creates and parents. start() restores the providers remembered in the settings file,
 * then has every consumer change save the list and reach onChange, and has providersChanged reach
 * noteOffers. run() checks the action, the provider and the control in turn, and each case of the
 * value kind gives its own result. An on or off request presses the switch and then polls through
 * waitForSwitch until the provider reports the new state. catalogEntries() feeds both the host
 * catalog and noteOffers, which compares entries stripped of values so that offersChanged fires
 * only when the offers themselves change.
 */
#include "QuorvelHostKit/Execution/AppControls.h"

#include "QuorvelHostKit/Execution/PercentText.h"
#include "QuorvelHostKit/Execution/PreciseSleep.h"
#include "QuorvelHostKit/HostKitLogging.h"

#include "Platform/Files/SettingsFile.h"
#include "Platform/Text/OutsideText.h"
#include "QuorvelCore/Model/AppControlValue.h"
#include "QuorvelCore/Model/WireCodec.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPointer>

#include <algorithm>

namespace Quorvel {

namespace {

// This application has no bundle identifier here; it speaks to providers under this one.
const QString consumerApp = QStringLiteral("com.vantrel.quorvel.host");
const QString consumerName = QStringLiteral("Quorvel");
// This application offers its remote's actions as "com.vantrel.quorvel" and names every other
// part of itself below it; none of them is listed, or an action could be bound to its own mirror.
const QString ownApp = QStringLiteral("com.vantrel.quorvel");
// With the dot, "com.vantrel.quorvel.remote" is skipped as this application's own, but
// "com.vantrel.quorvelx" is not.
const QString ownAppPrefix = ownApp + QLatin1Char('.');
const QString providersKey = QStringLiteral("knobwireProviders");

using Provider = Knobwire::KnobwireConsumer::Provider;

ExecutionResult success(const QString &text)
{
    // Exit code 0 marks success; the third field is left empty.
    return ExecutionResult{0, text, QString()};
}

QString onOffText(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

std::optional<QString> versionOfThisApplication()
{
    const QString version = QCoreApplication::applicationVersion();
    // An empty application version gives the consumer no version at all.
    return version.isEmpty() ? std::nullopt : std::optional(version);
}

// The remembered providers as stored, the ones connected last at the end; none when the data
// does not decode. Only as many as are kept are put back: an earlier version kept more.
std::optional<QList<Provider>> rememberedProviders()
{
    const QByteArray data = SettingsFile::open()->value(providersKey).toByteArray();
    const std::optional<QJsonValue> json = WireCodec::decoder().decodeJson(data);
    if (!json || !json->isArray())
        return std::nullopt;
    QList<Provider> providers;
    for (const QJsonValue &stored : json->toArray()) {
        const std::optional<Provider> provider = Provider::fromJson(stored);
        // One entry that does not decode discards the whole stored list, not just that entry.
        if (!provider)
            return std::nullopt;
        providers.append(*provider);
    }
    // With 20 stored and 16 kept, mid(4) keeps the last 16; with 10 stored, max(-6, 0) = 0 keeps
    // all of them.
    return providers.mid(std::max<qsizetype>(providers.size() - AppControls::providersKept, 0));
}

// The stored form of the providers connected last, as many as are kept and fit in the bytes
// kept, in the consumer's order.
std::optional<QByteArray> rememberedData(const QList<Provider> &providers)
{
    QList<QJsonValue> kept;
    // The brackets and the commas between entries.
    qsizetype bytes = 2;
    // Walks from the newest provider back, so the newest are kept first when the count or byte
    // limit cuts the list.
    for (auto provider = providers.crbegin();
         provider != providers.crend() && kept.size() < AppControls::providersKept; ++provider) {
        const QJsonValue entry = provider->remembered().toJson();
        const std::optional<QByteArray> encoded = WireCodec::prettyEncoder(false).encodeJson(entry);
        // If any entry fails to encode, nothing is saved.
        if (!encoded)
            return std::nullopt;
        // Every entry after the first adds a comma: entries of 100 and 50 bytes give 2 + 100 =
        // 102, then 102 + 51 = 153.
        bytes += encoded->size() + (kept.isEmpty() ? 0 : 1);
        // Stopping at the first entry that does not fit keeps an unbroken run of the newest, even
        // when an older entry is smaller.
        if (bytes > AppControls::bytesKept)
            break;
        // Prepending puts the kept entries back in the consumer's order, newest last, which is
        // where rememberedProviders() takes them from.
        kept.prepend(entry);
    }
    QJsonArray stored;
    for (const QJsonValue &entry : std::as_const(kept))
        stored.append(entry);
    return WireCodec::prettyEncoder(false).encodeJson(QJsonValue(stored));
}

// The entries as an editor picks from them: a control's state and text change all the time and
// are read when the action runs.
std::vector<HostCatalog::AppControls> withoutValues(std::vector<HostCatalog::AppControls> entries)
{
    for (HostCatalog::AppControls &entry : entries) {
        for (HostCatalog::AppControls::Item &item : entry.controls) {
            // With text and state cleared, entries that differ only in values compare equal in
            // noteOffers().
            item.text.reset();
            item.on.reset();
        }
    }
    return entries;
}

} // namespace

AppControls::AppControls(Knobwire::Discovery discovery, QObject *parent)
    : QObject(parent),
      m_consumer(new Knobwire::KnobwireConsumer(
          consumerApp, consumerName, versionOfThisApplication(), std::move(discovery), {}, this))
{}

AppControls::~AppControls() = default;

void AppControls::start()
{
    if (const auto providers = rememberedProviders())
        m_consumer->restore(*providers);

    // The consumer keeps this callback, so it checks that this object still exists before using
    // it.
    QPointer<AppControls> self(this);
    m_consumer->onChange = [self](const Provider &provider) {
        if (!self)
            return;
        // Runs on every change, including value changes; save() writes only when the stored bytes
        // differ.
        self->save();
        if (self->onChange)
            self->onChange(provider.app);
    };
    // Seeded before the connection, so the first providersChanged is compared against the offers
    // present at start.
    m_offers = withoutValues(catalogEntries());
    // UniqueConnection keeps a second start() from connecting noteOffers twice.
    connect(m_consumer, &Knobwire::KnobwireConsumer::providersChanged, this,
            &AppControls::noteOffers, Qt::UniqueConnection);
    m_consumer->onError = [](const QString &app, const QString &message) {
        qCInfo(lcAppControls, "%s: %s", qUtf8Printable(OutsideText::forLog(app)),
               qUtf8Printable(OutsideText::forLog(message)));
    };
    m_consumer->start();
}

QCoro::Task<ExecutionResult> AppControls::run(Action action)
{
    // A missing value is parsed as an empty string; the action fails here if it has no control or
    // its value does not parse.
    const std::optional<AppControlValue> value =
        AppControlValue::fromString(action.value.value_or(QString()));
    if (!action.control || !value)
        co_return ExecutionResult::failure(
            QStringLiteral("This action needs a control and a value"));

    const QString &app = action.target;
    const QString &id = *action.control;
    const std::optional<Provider> provider = m_consumer->provider(app);
    if (!provider)
        co_return ExecutionResult::failure(
            app + QStringLiteral(" hasn't offered its controls here. Is it running?"));
    if (!provider->isConnected)
        co_return ExecutionResult::failure(provider->name + QStringLiteral(" isn't running"));
    const std::optional<Knobwire::Control> control = provider->control(id);
    if (!control)
        co_return ExecutionResult::failure(provider->name + QStringLiteral(" has no control ") +
                                           id);

    const QString where = control->name + QStringLiteral(" in ") + provider->name;
    switch (value->kind()) {
    case AppControlValue::Kind::level:
        if (m_consumer->turn(app, id, double(value->levelValue())))
            co_return success(control->name + QStringLiteral(" set to ") +
                              percentText(value->levelValue()));
        co_return ExecutionResult::failure(where + QStringLiteral(" can't be turned"));
    case AppControlValue::Kind::press:
        // A press is a down then an up; if the down fails, && skips the up.
        if (m_consumer->press(app, id, true) && m_consumer->press(app, id, false))
            co_return success(QStringLiteral("Pressed ") + control->name);
        co_return ExecutionResult::failure(where + QStringLiteral(" can't be pressed"));
    case AppControlValue::Kind::on:
    case AppControlValue::Kind::off:
        // On and off leave the switch and are handled below.
        break;
    }

    const bool wanted = value->kind() == AppControlValue::Kind::on;
    if (control->kind != Knobwire::Control::Kind::toggle)
        co_return ExecutionResult::failure(where + QStringLiteral(" isn't a switch"));
    // A switch already in the wanted state succeeds without being pressed.
    if (control->on == wanted)
        co_return success(control->name + QStringLiteral(" is already ") + onOffText(wanted));
    if (!m_consumer->press(app, id, true) || !m_consumer->press(app, id, false))
        co_return ExecutionResult::failure(QStringLiteral("Couldn't press ") + control->name);
    // Pressing a toggle flips it, so success waits until the provider reports the wanted state.
    co_return co_await waitForSwitch(app, id, wanted, provider->name, control->name);
}

// The strings are taken by value, so the coroutine frame holds its own copies across each sleep.
QCoro::Task<ExecutionResult> AppControls::waitForSwitch(QString app, QString id, bool wanted,
                                                        QString providerName, QString controlName)
{
    // Copied at the start, so setSwitchWait() during a wait does not change it; by default that is
    // 40 checks with a 50 ms pause after each failed one, about 2 seconds.
    const SwitchWait wait = m_switchWait;
    QPointer<AppControls> self(this);
    for (int check = 0; check < wait.checks; ++check) {
        // If this object is gone, the check is skipped and the loop ends in failure once its
        // checks are spent.
        if (self && self->reportsState(app, id, wanted))
            co_return success(controlName + QStringLiteral(" turned ") + onOffText(wanted));
        co_await preciseSleep(wait.pause);
    }
    // Reached only after every check failed, each followed by its pause.
    co_return ExecutionResult::failure(providerName + QStringLiteral(" didn't turn ") +
                                       controlName + u' ' + onOffText(wanted));
}

bool AppControls::reportsState(const QString &app, const QString &id, bool wanted) const
{
    // Asks the consumer again on each call, so each check sees the state the provider reported
    // most recently.
    const std::optional<Provider> provider = m_consumer->provider(app);
    if (!provider)
        return false;
    const std::optional<Knobwire::Control> control = provider->control(id);
    return control && control->on == wanted;
}

StatusOutcome AppControls::status(const QString &app, const std::optional<QString> &control) const
{
    const std::optional<Provider> provider = m_consumer->provider(app);
    if (!provider)
        return {std::nullopt, app + QStringLiteral(" hasn't offered its controls here")};
    if (!provider->isConnected)
        return {std::nullopt, provider->name + QStringLiteral(" isn't running")};
    const QString id = control.value_or(QString());
    const std::optional<Knobwire::Control> found = provider->control(id);
    if (!found)
        return {std::nullopt, provider->name + QStringLiteral(" has no control ") + id};
    // The detail is the control's text, or its value as a percentage when there is no text; with
    // neither, there is no detail.
    std::optional<QString> detail = found->text;
    if (!detail && found->value)
        detail = percentText(*found->value);
    return {found->on, detail};
}

void AppControls::noteOffers()
{
    std::vector<HostCatalog::AppControls> offers = withoutValues(catalogEntries());
    // A change only to controls' values leaves the stripped entries equal, so no signal is sent.
    if (offers == m_offers)
        return;
    m_offers = std::move(offers);
    emit offersChanged();
}

std::vector<HostCatalog::AppControls> AppControls::catalogEntries() const
{
    std::vector<HostCatalog::AppControls> entries;
    for (const Provider &provider : m_consumer->providers()) {
        if (provider.app == ownApp || provider.app.startsWith(ownAppPrefix))
            continue;
        HostCatalog::AppControls entry;
        entry.app = provider.app;
        entry.name = provider.name;
        entry.isRunning = provider.isConnected;
        for (const Knobwire::Control &control : provider.controls) {
            entry.controls.push_back({control.id, control.name, control.kind.rawValue,
                                      control.group, control.readOnly, control.text, control.on});
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

void AppControls::save()
{
    const std::optional<QByteArray> data = rememberedData(m_consumer->providers());
    // Nothing is written when encoding fails or the bytes match the last write; m_saved is updated
    // only after a write.
    if (!data || *data == m_saved)
        return;
    SettingsFile::open()->setValue(providersKey, *data);
    m_saved = *data;
}

} // namespace Quorvel
