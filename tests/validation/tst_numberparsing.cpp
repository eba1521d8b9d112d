/*
 * Table-driven Qt tests for tryParseInt and tryParseFloat, which take a C string and an out
 * parameter and return whether the whole text is a number. Each _data slot fills a table, and Qt
 * Test runs the slot of the same name once per row. The last test repeats both calls while the
 * process-wide C++ and C locales are switched, so it is the one test here that touches state
 * outside its own locals.
 */
#include "validation/numberparsing.h"

#include <QTest>
#include <clocale>
#include <locale>

// Numbers as a grouping, decimal-comma locale would write them.
class CommaNumbers : public std::numpunct<char>
{
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Group sizes are given as char values, not as digits: \3 is the number three and repeats for
    // all higher groups, so 1920 would be written 1.920.
    std::string do_grouping() const override { return "\3"; }
};

class NumberParsingTest : public QObject
{
    Q_OBJECT

private slots:
    void tryParseInt_wholeText_data();
    void tryParseInt_wholeText();
    void tryParseFloat_wholeText_data();
    void tryParseFloat_wholeText();
    void nullText_isRejectedAndValueKept();
    void globalCommaLocale_changesNothing_data();
    void globalCommaLocale_changesNothing();
};

void NumberParsingTest::tryParseInt_wholeText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << QByteArray("1920") << true << 1920;
    QTest::newRow("surrounded by tabs and spaces") << QByteArray("\t 60 \n") << true << 60;
    QTest::newRow("minus") << QByteArray("-1") << true << -1;
    QTest::newRow("plus") << QByteArray("+2") << true << 2;
    QTest::newRow("largest") << QByteArray("2147483647") << true << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
    // be an int literal.
    QTest::newRow("smallest") << QByteArray("-2147483648") << true << int(-2147483647 - 1);
    // In the rejected rows the value is filler; the test compares it only when parsed is true.
    QTest::newRow("one past largest") << QByteArray("2147483648") << false << 0;
    QTest::newRow("one past smallest") << QByteArray("-2147483649") << false << 0;
    QTest::newRow("decimal point") << QByteArray("1.0") << false << 0;
    QTest::newRow("unit") << QByteArray("60Hz") << false << 0;
    QTest::newRow("two numbers") << QByteArray("1 2") << false << 0;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << false << 0;
    QTest::newRow("empty") << QByteArray("") << false << 0;
    QTest::newRow("blank") << QByteArray("  \t") << false << 0;
    QTest::newRow("sign only") << QByteArray("-") << false << 0;
}

void NumberParsingTest::tryParseInt_wholeText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, parsed);
    QFETCH(int, value);
    int result = 0;
    QCOMPARE(tryParseInt(text.constData(), result), parsed);
    if (parsed)
        QCOMPARE(result, value);
}

void NumberParsingTest::tryParseFloat_wholeText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<float>("value");
    QTest::newRow("as the game writes it") << QByteArray("0.850000") << true << 0.85f;
    QTest::newRow("surrounded by whitespace") << QByteArray("\t0.75  ") << true << 0.75f;
    QTest::newRow("whole number") << QByteArray("95") << true << 95.0f;
    QTest::newRow("minus") << QByteArray("-0.5") << true << -0.5f;
    QTest::newRow("plus") << QByteArray("+1.5") << true << 1.5f;
    QTest::newRow("exponent") << QByteArray("1e-1") << true << 0.1f;
    QTest::newRow("signed exponent") << QByteArray("-2.5E+2") << true << -250.0f;
    QTest::newRow("decimal comma") << QByteArray("0,5") << false << 0.0f;
    QTest::newRow("unit") << QByteArray("95deg") << false << 0.0f;
    QTest::newRow("dangling exponent") << QByteArray("1e") << false << 0.0f;
    // Not-a-number would slip through every range comparison.
    QTest::newRow("nan") << QByteArray("nan") << false << 0.0f;
    QTest::newRow("inf") << QByteArray("inf") << false << 0.0f;
    // Too large for a double as well as a float, so the row expects a refusal instead of an
    // infinite value.
    QTest::newRow("beyond float") << QByteArray("1e999") << false << 0.0f;
    QTest::newRow("empty") << QByteArray("") << false << 0.0f;
    QTest::newRow("words") << QByteArray("default") << false << 0.0f;
}

void NumberParsingTest::tryParseFloat_wholeText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, parsed);
    QFETCH(float, value);
    float result = 0;
    QCOMPARE(tryParseFloat(text.constData(), result), parsed);
    // QCOMPARE on floats tolerates a tiny relative difference, so 1e-1 need not match 0.1f bit for
    // bit.
    if (parsed)
        QCOMPARE(result, value);
}

void NumberParsingTest::nullText_isRejectedAndValueKept()
{
    // Both start away from zero, so a parser that cleared its output before failing would be
    // noticed.
    int integer = 7;
    float real = 7.5f;
    QVERIFY(!tryParseInt(nullptr, integer));
    QVERIFY(!tryParseFloat(nullptr, real));
    QCOMPARE(integer, 7);
    QCOMPARE(real, 7.5f);
}

void NumberParsingTest::globalCommaLocale_changesNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("intParsed");
    QTest::addColumn<bool>("floatParsed");
    QTest::addColumn<float>("value");
    QTest::newRow("decimal point") << QByteArray("0.5") << false << true << 0.5f;
    QTest::newRow("decimal comma") << QByteArray("0,5") << false << false << 0.0f;
    // Under the comma locale this text would mean 1920. The row expects 1.92 from the float parser
    // and a refusal from the int parser, as without that locale.
    QTest::newRow("grouped thousands") << QByteArray("1.920") << false << true << 1.92f;
    QTest::newRow("whole number") << QByteArray("1920") << true << true << 1920.0f;
}

void NumberParsingTest::globalCommaLocale_changesNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, intParsed);
    QFETCH(bool, floatParsed);
    QFETCH(float, value);

    // The std::locale owns the facet and deletes it, so the bare new needs no matching delete.
    // global() returns the locale that was in force, which is kept for the restore.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
    // The C library's locale as well, where a decimal-comma locale is installed.
    const std::string previousC = std::setlocale(LC_ALL, nullptr);
    // setlocale returns null and changes nothing when a name is not installed. If none of the
    // three exists, the test still runs with only the C++ locale switched.
    for (const char* name : {"uk_UA.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_ALL, name) != nullptr)
            break;
    }

    int integer = 0;
    float real = 0;
    const bool gotInt = tryParseInt(text.constData(), integer);
    const bool gotFloat = tryParseFloat(text.constData(), real);

    // Both locales go back before the first QCOMPARE, because a failing QCOMPARE returns from the
    // function at once and would leave the comma locale on for whatever runs next. previousC is a
    // string copy since later setlocale calls may overwrite the buffer it came from.
    std::setlocale(LC_ALL, previousC.c_str());
    std::locale::global(previous);

    QCOMPARE(gotInt, intParsed);
    QCOMPARE(gotFloat, floatParsed);
    if (floatParsed)
        QCOMPARE(real, value);
    // One float column serves both parsers; 1920.0f converts to int exactly.
    if (intParsed)
        QCOMPARE(integer, static_cast<int>(value));
}

QTEST_APPLESS_MAIN(NumberParsingTest)
#include "tst_numberparsing.moc"
