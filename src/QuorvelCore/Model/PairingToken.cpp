/*
 * Turns pairing-code text into tokens and derives secrets from a token. parse and parseExact both
 * yield a token holding only upper-case alphabet symbols: parse keeps whatever symbols a grapheme
 * scan finds, while parseExact refuses any other character. generate draws symbols and passes them
 * through parse. pskData, proof and verify all key HMAC-SHA256 with the normalized code, and
 * makeNonce supplies the challenge that proof answers and verify checks.
 */
#include "QuorvelCore/Model/PairingToken.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <array>
#include <string_view>

namespace Quorvel {

namespace {

// Symbols per group in the display text.
constexpr int displayGroupSize = 4;

QByteArray hmacSha256(const QString &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key.toUtf8(), QCryptographicHash::Sha256);
}

// The alphabet symbol that the user-perceived character stands for, if any; canonically
// equivalent forms (the Kelvin sign for K) count as the symbol itself.
std::optional<QChar> alphabetSymbol(const QString &character)
{
    // Composing first lets a letter plus combining mark become one unit and be judged whole; a
    // cluster that stays longer than one unit is refused.
    const QString canonical = character.normalized(QString::NormalizationForm_C);
    if (canonical.size() != 1)
        return std::nullopt;
    const char16_t symbol = canonical.front().unicode();
    for (int i = 0; i < PairingToken::alphabetSize; ++i) {
        if (symbol == static_cast<char16_t>(PairingToken::alphabet[i]))
            return canonical.front();
    }
    return std::nullopt;
}

} // namespace

PairingToken::PairingToken(QString normalized) : m_normalized(std::move(normalized)) {}

std::optional<PairingToken> PairingToken::parse(const QString &text)
{
    // Full case mapping: one character may become several ("ß" becomes "SS").
    const QString upper = text.toUpper();
    QString kept;
    // Walking grapheme clusters rather than units keeps a base letter from surviving when a mark
    // is attached to it.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, upper);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (const std::optional<QChar> symbol = alphabetSymbol(upper.mid(start, end - start)))
            kept.append(*symbol);
        start = end;
    }
    if (kept.size() < minimumLength)
        return std::nullopt;
    return PairingToken(kept);
}

std::optional<PairingToken> PairingToken::parseExact(const QString &text)
{
    const QString trimmed = text.trimmed();
    QString symbols;
    symbols.reserve(trimmed.size());
    bool groupStarted = false;
    for (const QChar character : trimmed) {
        if (character == u'-') {
            // A "-" only between two groups.
            if (!groupStarted)
                return std::nullopt;
            groupStarted = false;
            continue;
        }
        const QChar symbol = character.toUpper();
        // The range check must come before the cast: char() would truncate U+0141 to 0x41, which
        // is "A".
        if (symbol.unicode() > 0x7F ||
            std::string_view(alphabet).find(char(symbol.unicode())) == std::string_view::npos)
            return std::nullopt;
        symbols.append(symbol);
        groupStarted = true;
    }
    // A false groupStarted here means empty input or a trailing "-", so "ABCD-" is refused.
    if (!groupStarted || symbols.size() < minimumLength)
        return std::nullopt;
    return PairingToken(symbols);
}

PairingToken PairingToken::generate()
{
    QString symbols;
    symbols.reserve(length);
    for (int i = 0; i < length; ++i) {
        const quint64 draw = QRandomGenerator::system()->generate64();
        // The index falls in 0..30, since alphabetSize is 31.
        symbols.append(QLatin1Char(alphabet[draw % alphabetSize]));
    }
    // Every symbol is in the alphabet and 24 exceeds minimumLength, so parse always yields a value
    // here.
    return *parse(symbols);
}

QString PairingToken::displayText() const
{
    QStringList groups;
    // 24 symbols give six groups; 18 would give four groups of four and a last one of two.
    for (qsizetype i = 0; i < m_normalized.size(); i += displayGroupSize)
        groups.append(m_normalized.mid(i, displayGroupSize));
    return groups.join(u'-');
}

QByteArray PairingToken::pskData() const
{
    return hmacSha256(m_normalized, QByteArray(pskLabel));
}

QString PairingToken::makeNonce()
{
    // 32 / 4 gives eight words, filled with 32 random bytes, which Base64 turns into 44
    // characters.
    std::array<quint32, nonceSize / sizeof(quint32)> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), nonceSize);
    return QString::fromLatin1(bytes.toBase64());
}

QString PairingToken::proof(const QString &nonce) const
{
    return QString::fromLatin1(hmacSha256(m_normalized, nonce.toUtf8()).toHex());
}

bool PairingToken::verify(const QString &proof, const QString &nonce) const
{
    const QByteArray expected = this->proof(nonce).toUtf8();
    // toHex writes lower case, so lowering the received proof lets upper-case hex match.
    const QByteArray received = proof.toLower().toUtf8();
    // Only the length is revealed by returning early, and every valid proof has 64 digits.
    if (expected.size() != received.size())
        return false;
    // Every byte is looked at, so the time taken tells nothing about where a guess goes wrong.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(expected[i] ^ received[i]);
    return difference == 0;
}

} // namespace Quorvel
