/*
 * Tests PairingToken, a pairing code held as a string of alphabet symbols. parse() pulls symbols
 * out of whatever a person typed, and parseExact() accepts only a stored code in its own form. The
 * derived values are also pinned: generated codes, grouped display text, the 32-byte key, the hex
 * proof over a nonce, verify() and nonces. Each `_data` slot fills the columns its paired slot
 * reads; an empty "normalized" cell means the input must be refused.
 */
#include "QuorvelCore/Model/PairingToken.h"
#include "TestEntry.h"

#include <QtTest>

using namespace Quorvel;

namespace {

// Sixteen and twenty-four symbols of the alphabet in order; I, L and O are not among them.
const QString code16 = QStringLiteral("ABCDEFGHJKMNPQRS");
const QString code24 = QStringLiteral("ABCDEFGHJKMNPQRSTUVWXYZ2");
// A base64 nonce text used for every fixed proof value below; the proof is taken over this text as
// written.
const QString tokenNonce = QStringLiteral("q83vEjRWeJqrze8SNFZ4mqvN7xI0VniaIrvN7xI0Vng=");

// Dereferences without a check, so it is only used with input already known to parse.
PairingToken token(const QString &text)
{
    return *PairingToken::parse(text);
}

} // namespace

class PairingTokenTest : public QObject {
    Q_OBJECT

private slots:
    // In parse(), input is upper-cased with full case mapping and everything outside the alphabet
    // is dropped. At least 16 symbols must remain; 15 fail, and 100 are still accepted.
    void parses_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("normalized");
        const QString none;
        QTest::newRow("exactly 16 symbols") << code16 << code16;
        QTest::newRow("16 symbols among other characters") << "ab cd-ef!gh jk\tmn.pq_rs?" << code16;
        QTest::newRow("15 symbols") << "ABCDEFGHJKMNPQR" << none;
        QTest::newRow("lower case") << code24.toLower() << code24;
        QTest::newRow("display text") << "ABCD-EFGH-JKMN-PQRS-TUVW-XYZ2" << code24;
        QTest::newRow("groups with spaces") << "abcd efgh jkmn pqrs tuvw xyz2" << code24;
        // O, 0, I, 1 and L are not read as their look-alike symbols. "…RSO0I1L" still yields 16
        // symbols, but "…RO" leaves only 15 and is refused.
        QTest::newRow("look-alikes are dropped, not mapped") << "ABCDEFGHJKMNPQRSO0I1L" << code16;
        QTest::newRow("look-alikes leave 15") << "ABCDEFGHJKMNPQRO" << none;
        QTest::newRow("100 symbols") << QString(100, u'Z') << QString(100, u'Z');
        // Full case mapping: one lower-case letter may become two upper-case symbols.
        QTest::newRow("sharp s becomes SS") << "ABCDEFGHJKMNPQ\u00df"
                                            << "ABCDEFGHJKMNPQSS";
        QTest::newRow("ligature ff becomes FF") << "ABCDEFGHJKMNPQ\ufb00"
                                                << "ABCDEFGHJKMNPQFF";
        // ŉ upper-cases to a modifier apostrophe and N: two user-perceived characters.
        QTest::newRow("n with apostrophe keeps its N")
            << "ABCDEFGHJKMNPQR\u0149" << code16.left(15) + "N";
        // ǰ upper-cases to J with a combining caron: one user-perceived character, no symbol.
        QTest::newRow("j with caron is no J") << "ABCDEFGHJKMNPQR\u01f0" << none;
        // A base letter followed by a combining mark counts as one user-perceived character that
        // is no symbol, so E plus U+0301 contributes no E. A precomposed É is dropped the same
        // way.
        QTest::newRow("decomposed accent makes no symbol") << "ABCDEFGHJKMNPQRE\u0301" << none;
        QTest::newRow("precomposed accent is dropped") << "ABCDEFGHJKMNPQR\u00c9" << none;
        // The Kelvin sign is canonically equivalent to K and stands for it.
        QTest::newRow("Kelvin sign counts as K") << "ABCDEFGHJ\u212aMNPQRS" << code16;
        // Fullwidth S is not folded to S, so this input keeps only 15 symbols.
        QTest::newRow("fullwidth letters are other characters") << "ABCDEFGHJKMNPQR\uff33" << none;
        QTest::newRow("emoji between symbols") << "ABCD\U0001F600EFGHJKMNPQRS" << code16;
        QTest::newRow("empty") << "" << none;
    }

    void parses()
    {
        QFETCH(QString, input);
        QFETCH(QString, normalized);
        const std::optional<PairingToken> parsed = PairingToken::parse(input);
        // Parsing must succeed exactly when a normalized form is expected, and that form must then
        // match.
        QCOMPARE(parsed.has_value(), !normalized.isEmpty());
        if (parsed)
            QCOMPARE(parsed->normalized(), normalized);
    }

    // What a file of the program holds is exactly one code, or none: what a person types may
    // surround the code with anything, a file may not.
    void parsesAStoredCodeExactly_data()
    {
        // parseExact trims surrounding blanks and folds case, and allows single dashes only
        // between symbols. Spaces inside, trailing notes, look-alikes, leading, trailing or
        // doubled dashes, and the Kelvin sign all refuse the whole text.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("normalized");
        const QString none;
        QTest::newRow("its symbols") << code24 << code24;
        QTest::newRow("display text") << "ABCD-EFGH-JKMN-PQRS-TUVW-XYZ2" << code24;
        QTest::newRow("lower case, blanks around it") << "\t abcd-efgh-jkmn-pqrs-tuvw-xyz2\r\n"
                                                      << code24;
        QTest::newRow("exactly 16 symbols") << code16 << code16;
        QTest::newRow("15 symbols") << "ABCDEFGHJKMNPQR" << none;
        QTest::newRow("a note after it")
            << "PPPP-QQQQ-RRRR-SSSS-TTTT-UUUU   # studio mac mini" << none;
        QTest::newRow("a space inside") << "ABCD EFGH JKMN PQRS TUVW XYZ2" << none;
        QTest::newRow("a look-alike inside") << "ABCDEFGHJKMNPQRSTUVWXYZ0" << none;
        QTest::newRow("a dash at the start") << "-ABCD-EFGH-JKMN-PQRS" << none;
        QTest::newRow("two dashes") << "ABCD--EFGH-JKMN-PQRS" << none;
        QTest::newRow("a dash at the end") << "ABCD-EFGH-JKMN-PQRS-" << none;
        QTest::newRow("the Kelvin sign") << "ABCDEFGHJ\u212aMNPQRS" << none;
        QTest::newRow("empty") << "" << none;
    }

    void parsesAStoredCodeExactly()
    {
        QFETCH(QString, input);
        QFETCH(QString, normalized);
        const std::optional<PairingToken> parsed = PairingToken::parseExact(input);
        QCOMPARE(parsed.has_value(), !normalized.isEmpty());
        if (parsed)
            QCOMPARE(parsed->normalized(), normalized);
    }

    // The alphabet has 31 symbols. Over 20 rounds each code has PairingToken::length symbols, all
    // from the alphabet, and its display text is 29 characters in 6 groups, that is 24 symbols
    // with 5 dashes. The display text parses back to the same token.
    void generatesCodesOfTheAlphabet()
    {
        const QString alphabet = QString::fromLatin1(PairingToken::alphabet);
        QCOMPARE(alphabet.size(), 31);
        for (int round = 0; round < 20; ++round) {
            const PairingToken generated = PairingToken::generate();
            QCOMPARE(generated.normalized().size(), PairingToken::length);
            for (QChar symbol : generated.normalized())
                QVERIFY(alphabet.contains(symbol));
            QCOMPARE(generated.displayText().size(), 29);
            QCOMPARE(generated.displayText().split(u'-').size(), 6);
            QCOMPARE(PairingToken::parse(generated.displayText()), std::optional(generated));
        }
        // Two fresh codes must differ, so generation is not fixed.
        QVERIFY(!(PairingToken::generate() == PairingToken::generate()));
    }

    void showsGroupsOfFour_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("display");
        QTest::newRow("24") << code24 << "ABCD-EFGH-JKMN-PQRS-TUVW-XYZ2";
        // Seventeen symbols show as four full groups and a last group of one.
        QTest::newRow("17") << code16 + "T"
                            << "ABCD-EFGH-JKMN-PQRS-T";
        QTest::newRow("16") << code16 << "ABCD-EFGH-JKMN-PQRS";
    }

    void showsGroupsOfFour()
    {
        QFETCH(QString, code);
        QFETCH(QString, display);
        QCOMPARE(token(code).displayText(), display);
    }

    void derivesTheKeyAndProofs()
    {
        // Reference values from an independent HMAC-SHA256 (Python's hmac module).
        const PairingToken code = token(code24);
        // Any change to normalization, to the key derivation or to how the nonce text enters the
        // proof changes these values.
        QCOMPARE(code.pskData().toHex(),
                 QByteArray("db66efdde4cd0a16c3e4d235bee91b0baf3e5d2b6dcf48b30e398d82498f6c63"));
        QCOMPARE(
            code.proof(tokenNonce),
            QStringLiteral("d94056e336c6259d1d0fb357e1f6b7690ba8f0a071d4af0a1f3b6d9d7f83689c"));
    }

    // Mixed spaces, dashes and lower case normalize to the same token, so the key and the proof
    // match too; the key is 32 bytes.
    void sameCodeInAnyFormGivesTheSameDerivations()
    {
        const PairingToken plain = token(code24);
        const PairingToken typed = token(QStringLiteral("abcd efgh-jkmn pqrs tuvw xyz2"));
        QCOMPARE(typed, plain);
        QCOMPARE(typed.pskData(), plain.pskData());
        QCOMPARE(typed.proof(tokenNonce), plain.proof(tokenNonce));
        QCOMPARE(plain.pskData().size(), 32);
    }

    void makesNonces()
    {
        // A nonce is 44 base64 characters ending in "=" that decode to nonceSize bytes, and two
        // calls give different nonces.
        const QString first = PairingToken::makeNonce();
        QCOMPARE(first.size(), 44);
        QVERIFY(first.endsWith(u'='));
        QCOMPARE(QByteArray::fromBase64(first.toLatin1()).size(), PairingToken::nonceSize);
        QVERIFY(first != PairingToken::makeNonce());
    }

    void verifies_data()
    {
        const PairingToken code = token(code24);
        const QString proof = code.proof(tokenNonce);
        QString changed = proof;
        // Flips the character at index 10 between '0' and '1', so the changed proof always differs
        // from the expected one in exactly one place.
        changed[10] = changed[10] == u'0' ? u'1' : u'0';
        QTest::addColumn<QString>("received");
        QTest::addColumn<bool>("accepted");
        // verify() accepts the proof in either letter case, but refuses a proof of another length,
        // an empty one, another code's proof and a proof over another nonce.
        QTest::newRow("expected") << proof << true;
        QTest::newRow("upper case") << proof.toUpper() << true;
        QTest::newRow("one character changed") << changed << false;
        QTest::newRow("one character short") << proof.chopped(1) << false;
        QTest::newRow("one character long") << proof + u'0' << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("another code's proof") << token(code16).proof(tokenNonce) << false;
        QTest::newRow("proof of another nonce") << code.proof(PairingToken::makeNonce()) << false;
    }

    void verifies()
    {
        QFETCH(QString, received);
        QFETCH(bool, accepted);
        QCOMPARE(token(code24).verify(received, tokenNonce), accepted);
    }

    // The proof is 64 lower-case hex characters and is computed over the nonce text, not its
    // bytes: the same bytes as hex or as unpadded base64 give a different proof, so the nonce must
    // be passed exactly as received.
    void provesOverTheNonceText()
    {
        const PairingToken code = token(code24);
        const QString proof = code.proof(tokenNonce);
        QCOMPARE(proof.size(), 64);
        QCOMPARE(proof, proof.toLower());
        const QByteArray bytes = QByteArray::fromBase64(tokenNonce.toLatin1());
        QVERIFY(code.proof(QString::fromLatin1(bytes.toHex())) != proof);
        QVERIFY(code.proof(QString::fromLatin1(bytes.toBase64(QByteArray::OmitTrailingEquals))) !=
                proof);
    }
};

QUORVEL_GUILESS_TEST_MAIN(PairingTokenTest)
#include "PairingTokenTest.moc"
