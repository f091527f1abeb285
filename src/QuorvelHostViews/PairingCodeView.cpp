/*
 * Shows the pairing code, masked or revealed, with Show/Hide and Copy buttons. Below it come
 * warnings for an unsaved code and for files kept aside, then one closing line chosen by
 * HostViewRules::newCodeLine. The view's own state is two flags, m_revealed and m_confirmRotate.
 * Button handlers change them and call refresh, which also runs on token, saved and kept-aside
 * signals and on each show. refresh rewrites every part from the service and ends in fitCode,
 * which shrinks the code's font to the label's width; resizing the label refits it as well.
 */
#include "QuorvelHostViews/PairingCodeView.h"

#include "Platform/Files/KeptAside.h"
#include "QuorvelHostKit/Service/HostFront.h"
#include "QuorvelHostKit/Service/HostPairingCode.h"
#include "QuorvelHostKit/Service/HostTokenStore.h"
#include "QuorvelHostViews/HostViewRules.h"
#include "QuorvelWidgets/BorderlessButton.h"
#include "QuorvelWidgets/SymbolLabel.h"
#include "QuorvelWidgets/TextStyle.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// Space between the block's lines.
constexpr int codeBlockSpacing = 6;

// The code shrinks down to this share of its size before it is cut.
constexpr qreal smallestCodeScale = 0.7;
// Each try lowers the scale by this much, giving tries at 0.95, 0.90 and so on down to 0.70 of the
// full size.
constexpr qreal codeScaleStep = 0.05;

// Makes the caption-styled flat buttons the block uses.
BorderlessButton *borderless(const QString &text, QWidget *parent)
{
    return new BorderlessButton(text, TextStyle::caption, StatusTone::none, parent);
}

} // namespace

PairingCodeView::PairingCodeView(HostFront *front, const HostPairingCode *code, QWidget *parent)
    : QWidget(parent), m_front(front), m_pairingCode(code), m_code(new QLabel(this)),
      m_show(borderless(QStringLiteral("Show"), this)),
      m_copy(borderless(QStringLiteral("Copy"), this)),
      m_setByEnvironment(new PlainLabel(QStringLiteral("Set by QUORVEL_TOKEN"), TextStyle::caption2,
                                        StatusTone::tertiary, this)),
      m_offer(borderless(QStringLiteral("Generate New Code\u2026"), this)),
      m_confirmRow(new QWidget(this)),
      m_unsaved(new PlainLabel(
          QStringLiteral("This code isn't saved yet: Quorvel keeps trying, but if it quits "
                         "first, the next start makes another one."),
          TextStyle::caption2, StatusTone::orange, this)),
      m_keptAside(new PlainLabel(QString(), TextStyle::caption2, StatusTone::orange, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(codeBlockSpacing);
    layout->addWidget(new SymbolLabel(QStringLiteral("key"), QStringLiteral("Pairing code"),
                                      TextStyle::caption, StatusTone::secondary, this));

    auto *codeRow = new QHBoxLayout;
    // Plain text, so a code is never read as markup; selectable, so it can also be copied by hand.
    m_code->setTextFormat(Qt::PlainText);
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The code takes the room the buttons leave; fitCode() shrinks it into that room.
    m_code->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The view filters the label's events so it can refit the code whenever the label is resized.
    m_code->installEventFilter(this);
    applyTextStyle(m_code, TextStyle::callout, true);
    codeRow->addWidget(m_code, 1);
    codeRow->addWidget(m_show);
    codeRow->addWidget(m_copy);
    layout->addLayout(codeRow);

    layout->addWidget(m_unsaved);
    m_unsaved->setWrapping();
    layout->addWidget(m_keptAside);
    m_keptAside->setWrapping();
    layout->addWidget(m_setByEnvironment);

    auto *confirm = new QHBoxLayout(m_confirmRow);
    confirm->setContentsMargins(0, 0, 0, 0);
    auto *explanation = new PlainLabel(QStringLiteral("All devices will need the new code."),
                                       TextStyle::caption2, StatusTone::none, m_confirmRow);
    auto *cancel = borderless(QStringLiteral("Cancel"), m_confirmRow);
    auto *newCode = borderless(QStringLiteral("New Code"), m_confirmRow);
    // The red tone marks the button that replaces the code for every device.
    applyTone(newCode, StatusTone::red);
    confirm->addWidget(explanation, 1);
    confirm->addWidget(cancel);
    confirm->addWidget(newCode);
    layout->addWidget(m_confirmRow);
    layout->addWidget(m_offer, 0, Qt::AlignLeft);

    connect(m_show, &QToolButton::clicked, this, &PairingCodeView::toggleRevealed);
    connect(m_copy, &QToolButton::clicked, this, &PairingCodeView::copy);
    connect(m_offer, &QToolButton::clicked, this, &PairingCodeView::askToRotate);
    connect(cancel, &QToolButton::clicked, this, &PairingCodeView::cancelRotate);
    connect(newCode, &QToolButton::clicked, this, &PairingCodeView::rotate);
    if (m_pairingCode) {
        connect(m_pairingCode, &HostPairingCode::tokenChanged, this, &PairingCodeView::refresh);
        connect(m_pairingCode, &HostPairingCode::savedChanged, this, &PairingCodeView::refresh);
    }
    // Files can be kept aside after construction, so the notice is rebuilt on each noted signal,
    // not only once.
    connect(&KeptAside::instance(), &KeptAside::noted, this, &PairingCodeView::refresh);
    refresh();
}

QString PairingCodeView::shownCode() const
{
    return m_code->text();
}

bool PairingCodeView::showsSetByEnvironment() const
{
    return !m_setByEnvironment->isHidden();
}

bool PairingCodeView::offersNewCode() const
{
    return !m_offer->isHidden();
}

bool PairingCodeView::showsConfirmation() const
{
    return !m_confirmRow->isHidden();
}

bool PairingCodeView::showsUnsavedWarning() const
{
    return !m_unsaved->isHidden();
}

QString PairingCodeView::keptAsideNotice() const
{
    return m_keptAside->isHidden() ? QString() : m_keptAside->text();
}

void PairingCodeView::toggleRevealed()
{
    m_revealed = !m_revealed;
    refresh();
}

void PairingCodeView::copy()
{
    if (m_pairingCode) {
        // Copies the full display form of the current token whether or not it is revealed on
        // screen.
        QGuiApplication::clipboard()->setText(m_pairingCode->token().displayText());
    }
}

void PairingCodeView::askToRotate()
{
    // Only shows the confirmation; nothing changes until rotate. While the code is set by the
    // environment, newCodeLine ignores this flag.
    m_confirmRotate = true;
    refresh();
}

void PairingCodeView::cancelRotate()
{
    m_confirmRotate = false;
    refresh();
}

void PairingCodeView::rotate()
{
    if (m_front) {
        m_front->rotatePairingCode();
    }
    m_confirmRotate = false;
    // The new code is revealed so the user sees what devices now need. The confirmation closes
    // whether or not a front was there to rotate.
    m_revealed = true;
    refresh();
}

void PairingCodeView::showEvent(QShowEvent *event)
{
    // The environment is asked each time the block is shown, as it may change under a test or a
    // wrapper script.
    refresh();
    QWidget::showEvent(event);
}

bool PairingCodeView::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the code label trigger a refit; the event is then passed on unchanged.
    if (watched == m_code && event->type() == QEvent::Resize) {
        fitCode();
    }
    return QWidget::eventFilter(watched, event);
}

void PairingCodeView::fitCode()
{
    // Restores the full callout size first, so each fit starts from full size and a code that
    // shrank can grow back when room returns.
    applyTextStyle(m_code, TextStyle::callout, true);
    const QFont full = m_code->font();
    const int available = m_code->width();
    // A width of zero or less means the label has no room to fit against yet, so the full size
    // stays.
    if (available <= 0 || QFontMetrics(full).horizontalAdvance(m_code->text()) <= available) {
        return;
    }
    // Fonts snap to whole pixels, so a size worked out from the widths may still be a little
    // too wide: step down until the code fits or the smallest size is reached.
    QFont font = full;
    // The half-step margin on the bound keeps the 0.70 try despite rounding as the steps add up.
    // If widths follow the size, a code 120 px wide in 100 px fails at 0.85 (102 px) and stops at
    // 0.80 (96 px).
    for (qreal scale = 1.0 - codeScaleStep; scale >= smallestCodeScale - codeScaleStep / 2;
         scale -= codeScaleStep) {
        // A font set in pixels has no point size, so its pixel size is scaled instead, rounded
        // down and kept at 1 or more.
        if (full.pointSizeF() > 0)
            font.setPointSizeF(full.pointSizeF() * scale);
        else
            font.setPixelSize(qMax(1, qFloor(full.pixelSize() * scale)));
        if (QFontMetrics(font).horizontalAdvance(m_code->text()) <= available)
            break;
    }
    // If even the smallest try is too wide, the font stays at 0.70 and the label, whose width
    // ignores its size hint, cuts the rest.
    m_code->setFont(font);
}

void PairingCodeView::refresh()
{
    // Without a pairing-code service, nothing here is updated.
    if (!m_pairingCode) {
        return;
    }
    const PairingToken &code = m_pairingCode->token();
    m_code->setText(HostViewRules::codeText(code, m_revealed));
    m_show->setText(m_revealed ? QStringLiteral("Hide") : QStringLiteral("Show"));
    const HostViewRules::NewCodeLine line =
        HostViewRules::newCodeLine(HostViewRules::codeSetByEnvironment(code), m_confirmRotate);
    m_setByEnvironment->setHidden(line != HostViewRules::NewCodeLine::setByEnvironment);
    m_confirmRow->setHidden(line != HostViewRules::NewCodeLine::confirm);
    m_offer->setHidden(line != HostViewRules::NewCodeLine::offer);
    // The unsaved warning shows until the service reports the code saved.
    m_unsaved->setHidden(m_pairingCode->saved());
    const QString kept =
        HostViewRules::keptAsideText(KeptAside::instance().from(HostTokenStore::tokenFilePath()),
                                     KeptAside::instance().from(HostTokenStore::hostIDFilePath()));
    m_keptAside->setText(kept);
    m_keptAside->setHidden(kept.isEmpty());
    // Refits after the text changes, since a new text at the same width fires no resize.
    fitCode();
}

} // namespace Quorvel
