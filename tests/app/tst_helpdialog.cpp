/*
 * Checks the help dialog from outside: what its page shows, how its window is laid out, and which
 * result it returns when closed. The expected page is held here as a list of HTML elements. One
 * test parses that list with Qt's own HTML reader and compares the outcome with the dialog's text
 * view, first as markup and then as plain text blocks. Child widgets are reached by object name,
 * so "helpView" and "closeButton" are part of what the dialog must keep. Each test function builds
 * its own dialog, and the constant element list is the only data kept outside the functions.
 */
#include "app/helpdialog.h"

#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QtTest>

// Qt Test finds the cases through the meta-object and runs the private slots in the order they are
// declared, so a new test only has to be added as a slot here.
class TestHelpDialog : public QObject
{
    Q_OBJECT

private slots:
    void page_showsTheElementsInOrderFromTheTop();
    void layout_titleSizesAndNames();
    // The "_data" suffix makes this the table for closing() and not a test of its own; renaming
    // one of the two without the other breaks the pairing.
    void closing_data();
    void closing();
};

// The page's elements; the text of each, without markup, is one block of the shown document.
static const QStringList kElements = {
    "<h1>Довідка та Часті Питання (FAQ)</h1>",
    "<p>Ласкаво прошу до програми Tarnwick</p>",
    "<p>Конфігураційний файл (preferences.xml) - файл, який зберігає в собі налаштування гри World "
    "of Tanks.</p>",
    "<p>Закривайте гру, перш ніж змінювати її налаштування: World of Tanks читає "
    "<code>preferences.xml</code> під час запуску й записує в нього свої налаштування під час "
    "виходу, тож зміни, внесені, поки гра запущена, вона перезапише; якщо гра запущена, Tarnwick "
    "попросить її закрити й продовжить сам.</p>",
    "<p>Загальний тест і Пісочниця запускаються тим самим <code>WorldOfTanks.exe</code>, тож "
    "запущений будь-який клієнт гри так само зупиняє зміну файлу налаштувань кожного клієнта, доки "
    "його не закрито.</p>",
    "<h2>Як користуватися програмою:</h2>",
    "<ul>",
    "<li><b>Перевірити папки:</b> Натисніть цю кнопку при першому запуску, щоб створити необхідні "
    "директорії.</li>",
    "<li><b>Створити резервну копію:</b> Зберігає поточний файл налаштувань гри "
    "(<code>preferences.xml</code>) у папку <code>Restored Configs</code> з датою та часом у "
    "назві. Рекомендується "
    "робити перед будь-якими змінами.</li>",
    "<li><b>Відновити з копії:</b> Дозволяє вибрати раніше створену резервну копію з папки "
    "<code>Restored Configs</code> і замінити нею поточний файл налаштувань гри.</li>",
    "<li><b>Резервні копії:</b> «Інструменти» → «Резервні копії...» показує всі копії з папки "
    "<code>Restored Configs</code> і причину кожної: їх можна порівняти з поточним конфігом, "
    "відновити або "
    "перемістити в кошик. Під час запуску програма сама зберігає копію, якщо файл гри змінився (у "
    "назві <code>_start</code>), і залишає лише останні такі копії; ваші власні копії та "
    "автоматичні копії "
    "перед заміною вона не видаляє ніколи.</li>",
    "<li><b>Автоматична резервна копія:</b> Перед кожною заміною файлу налаштувань гри "
    "(застосування конфігу або відновлення з копії) програма зберігає поточний файл у папку "
    "<code>Restored Configs</code>, тож будь-яку заміну можна скасувати відновленням з копії.</li>",
    "<li><b>Клієнт гри:</b> Якщо поруч із World of Tanks установлено Загальний тест "
    "(<code>preferences_ct.xml</code>) або Пісочницю (<code>preferences_sb.xml</code>), над "
    "кнопками з'являється рядок «Клієнт гри:». Усі команди (резервні копії, відновлення, "
    "застосування, перегляд, редагування, порівняння, експорт, AI Помічник і нагадування про "
    "зміни) працюють із файлом вибраного клієнта; копії іншого клієнта мають у назві його файл, "
    "наприклад <code>preferences_ct_…</code>.</li>",
    "<li><b>Налаштування з іншого клієнта:</b> «Інструменти» → «Взяти налаштування з іншого "
    "клієнта...» показує налаштування іншого клієнта поруч із налаштуваннями вибраного; позначені "
    "рядки переносяться у файл вибраного клієнта (перед цим зберігається резервна копія), а логін "
    "і облікові записи кожного клієнта залишаються його власними.</li>",
    "<li><b>Встановити нікнейм:</b> Зберігає ваш ігровий нікнейм (використовується для "
    "ідентифікації, але не впливає на гру).</li>",
    "<li><b>Показати нікнейм:</b> Відображає збережений нікнейм.</li>",
    "<li><b>Показати конфіг користувача:</b> Дозволяє вибрати конфігураційний файл "
    "<code>.xml</code> з папки "
    "<code>User Configs</code> (або з будь-якої іншої директорії) та переглянути його "
    "відфільтровані "
    "налаштування (тільки для читання).</li>",
    "<li><b>Редагувати конфіг користувача:</b> Дозволяє вибрати конфігураційний файл "
    "<code>.xml</code> з "
    "папки <code>User Configs</code> (або з будь-якої іншої директорії) та змінити його "
    "налаштування. Зміни "
    "зберігаються у вибраний файл.</li>",
    "<li><b>Застосувати конфіг користувача:</b> Дозволяє вибрати конфігураційний файл "
    "<code>.xml</code> з "
    "папки <code>User Configs</code> (або з будь-якої іншої директорії) та <b>замінити</b> ним "
    "поточний файл "
    "налаштувань гри (<code>preferences.xml</code>). <strong>Увага:</strong> Ця дія перезаписує "
    "ваші ігрові "
    "налаштування! Щоб узяти лише частину налаштувань (наприклад, графіку друга без його облікових "
    "даних), скористайтеся «Інструменти» → «Порівняти з поточним конфігом...», позначте потрібні "
    "рядки й натисніть «Перенести вибрані налаштування».</li>",
    "<li><b>Переглянути поточний конфіг гри:</b> Показує відфільтровані налаштування з поточного "
    "конфігураційного файлу <code>preferences.xml</code> (тільки для читання).</li>",
    "<li><b>Валідація конфігу:</b> Дозволяє вибрати будь-який <code>.xml</code> файл і перевірити "
    "його на "
    "коректність формату та наявність очікуваної структури.</li>",
    "<li><b>Експорт налаштувань:</b> «Інструменти» → «Експортувати налаштування без особистих "
    "даних...» зберігає лише налаштування звуку, графіки, керування камерою та екрана, без логіна "
    "й даних облікових записів, тож файлом можна ділитися.</li>",
    "<li><b>Статистика гравця:</b> Відкриває нове вікно, де можна ввести нікнейм гравця та "
    "отримати його основну статистику (кількість боїв, відсоток перемог, середню шкоду тощо) за "
    "допомогою офіційного Wargaming API.</li>",
    "<li><b>AI Помічник:</b> Відкриває вікно чату зі штучним інтелектом (на базі Google Gemini). "
    "Ви можете ставити запитання щодо гри World of Tanks (механіки, танки, тактики тощо), і AI "
    "спробує надати відповідь. Якщо позначено «Враховувати мої налаштування гри», помічник бачить "
    "лише ті налаштування, які показує програма, і може запропонувати зміни: їх можна переглянути "
    "поруч із поточними й застосувати (перед заміною зберігається резервна копія).</li>",
    "<li><b>Вихід:</b> Закриває програму.</li>",
    "</ul>",
    "<h2>Часті Питання (FAQ):</h2>",
    "<p><b>П: Де знаходиться файл налаштувань гри (preferences.xml)?</b></p>",
    "<p>В: Зазвичай він знаходиться у папці <code>%APPDATA%\\Wargaming.net\\WorldOfTanks\\</code> "
    "(де <code>%APPDATA%</code> - це системна папка, наприклад, "
    "<code>C:\\Users\\ВашеІм'я\\AppData\\Roaming</code>).</p>",
    "<p><b>П: Чи може ця програма зламати мою гру?</b></p>",
    "<p>В: При роботі з конфігураційним файлом програма лише редагує його. Некоректні значення "
    "можуть призвести до скидання налаштувань гри до стандартних. Завжди робіть резервну копію "
    "перед редагуванням або застосуванням конфігів. Функція статистики лише читає дані з серверів "
    "Wargaming і не впливає на ваш акаунт чи гру.</p>",
    "<p><b>П: Чому я не бачу всіх налаштувань гри при редагуванні?</b></p>",
    "<p>В: Програма показує та дозволяє редагувати лише певну, відому їй підмножину налаштувань "
    "для спрощення інтерфейсу та зменшення ризику помилок.</p>",
    "<p><b>П: Де зберігаються резервні копії та конфіги користувача?</b></p>",
    "<p>В: У підпапках програми: <code>Restored Configs</code> для резервних копій, <code>User "
    "Configs</code> для ваших власних конфігураційних файлів.</p>",
    "<p><b>П: Як працює функція статистики? Чи потрібен API ключ?</b></p>",
    "<p>В: Функція використовує публічне Wargaming API для отримання даних. Для неї потрібен "
    "ідентифікатор застосунку Wargaming (application id): введіть його в меню «Налаштування» → "
    "«Ключі API...», де вводиться і ключ для AI Помічника. Програма надсилає запити до серверів "
    "Wargaming, щоб знайти ID гравця за нікнеймом, а потім його статистику.</p>",
    "<p><b>П: На які запитання може відповідати AI Помічник?</b></p>",
    "<p>В: Він налаштований відповідати на запитання, пов'язані з грою World of Tanks: про танки, "
    "їх характеристики, ігрові механіки, тактики, поради для гравців тощо. Помічник уникатиме тем, "
    "не пов'язаних з грою. Якість відповідей залежить від можливостей моделі Google Gemini.</p>",
    "<hr>",
    "<p><i>Версія програми: 1.0</i></p>",
};

// Works from strict to readable: the whole markup is compared first, then the text of the blocks,
// then single formats, and last the scroll position. A failed check returns from the function at
// once, so the later checks can rely on the earlier ones.
void TestHelpDialog::page_showsTheElementsInOrderFromTheTop()
{
    // Many elements are spread over several adjacent string literals, so a forgotten comma would
    // silently glue two elements into one. The fixed count catches that; it has to be changed
    // together with the list when an element is added or removed.
    QCOMPARE(kElements.size(), 41);
    HelpDialog dialog;
    // The dialog has to be on screen for the scroll bar checks at the end, because the scroll
    // range depends on the text being laid out at the view's real size.
    dialog.show();
    auto* view = dialog.findChild<QTextBrowser*>("helpView");
    QVERIFY(view);

    // The shown document is exactly what the elements make, markup and all. The page keeps each
    // element on an indented line of its own; that white space leaves a trailing space in blocks.
    const QString indent = QStringLiteral("\n    ");
    // The reference goes through the same widget class and the same HTML reader as the page, so
    // whatever Qt adds or normalises while parsing and writing markup appears on both sides and
    // cancels out.
    QTextBrowser reference;
    reference.setHtml(indent + kElements.join(indent) + indent);
    QCOMPARE(view->toHtml(), reference.toHtml());

    // And reads as the page should: its text blocks in order, heading first, version line last.
    QStringList expectedTexts;
    // Each element is parsed by itself to strip its markup. Those that carry no text, "<ul>",
    // "</ul>" and "<hr>", come out empty and are skipped, so 41 elements leave 38 expected texts.
    for (const QString& element : kElements) {
        const QString text = QTextDocumentFragment::fromHtml(element).toPlainText().trimmed();
        if (!text.isEmpty())
            expectedTexts << text;
    }
    QStringList shownTexts;
    // Walks the real document block by block. Blocks without text, such as the one holding the
    // horizontal rule, are passed over to match the way the expected list was built.
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        if (!block.text().trimmed().isEmpty())
            shownTexts << block.text().trimmed();
    }
    QCOMPARE(shownTexts, expectedTexts);
    const QTextBlock first = view->document()->firstBlock();
    QCOMPARE(first.text().trimmed(), QString("Довідка та Часті Питання (FAQ)"));
    QCOMPARE(first.blockFormat().headingLevel(), 1);
    const QTextBlock last = view->document()->lastBlock();
    QCOMPARE(last.text().trimmed(), QString("Версія програми: 1.0"));
    // The first fragment is enough here, since the whole version line sits inside one "<i>"
    // element.
    QVERIFY(last.begin().fragment().charFormat().fontItalic());
    // Qt keeps "<hr>" as a property of a block and not as text, so the text comparison above
    // cannot see it. This makes sure the rule stands directly before the version line.
    QVERIFY(
        last.previous().blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth));
    // Names of files and folders in monospace, the warning word in bold: no marks left as typed.
    QVERIFY(!view->toPlainText().contains('`'));
    QVERIFY(!view->toPlainText().contains("**"));
    // The format of the first `length` characters of the first place the text is found.
    const auto formatOf = [&](const QString& text, int length) {
        // The search starts at the top of the document and by default ignores case, so the sample
        // text must be chosen so that its first occurrence is the intended one.
        QTextCursor cursor = view->document()->find(text);
        // Setting the position drops the selection made by the search, so that the next move
        // selects only the wanted number of characters from its start.
        cursor.setPosition(cursor.selectionStart());
        cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, length);
        // Qt reports the format of the character just before the cursor, which is why the length
        // matters. For "замінити ним" with length 8 the cursor stops after "замінити" and reads
        // its last letter; with the full 12 it would read the plain "ним" instead.
        return cursor.charFormat();
    };
    // Qt's HTML reader asks for the "monospace" family.
    const auto monospace = [](const QTextCharFormat& format) {
        return format.fontFamilies().toStringList().contains("monospace");
    };
    // The same verb occurs twice with different weight: bold in the item that applies a user
    // config, regular in the item that restores a copy. Checking both shows that the emphasis is
    // on the right one and has not spread.
    QVERIFY(formatOf("замінити ним", 8).fontWeight() >= QFont::Bold);
    QVERIFY(formatOf("замінити нею", 8).fontWeight() < QFont::Bold);
    QVERIFY(monospace(formatOf("Restored Configs", 16)));
    QVERIFY(monospace(formatOf("User Configs", 12)));
    QVERIFY(!monospace(formatOf("Зберігає поточний", 8)));
    QVERIFY(!view->toHtml().contains("<a "));

    QCOMPARE(view->verticalScrollBar()->value(), 0);
    QVERIFY(view->verticalScrollBar()->maximum() > 0); // so "at the top" means something
    QCOMPARE(view->textCursor().position(), 0);
}

// The dialog is never shown here, so everything checked must already be set once the constructor
// has returned.
void TestHelpDialog::layout_titleSizesAndNames()
{
    HelpDialog dialog;
    QCOMPARE(dialog.windowTitle(), QString("Довідка / FAQ"));
    QCOMPARE(dialog.minimumSize(), QSize(600, 450));
    QCOMPARE(dialog.layout()->contentsMargins(), QMargins(10, 10, 10, 10));
    auto* view = dialog.findChild<QTextBrowser*>("helpView");
    QVERIFY(view->isReadOnly());
    // QTextBrowser leaves this off by default, so the dialog has to switch it on itself. It is
    // required even though the page test allows no links in the present text.
    QVERIFY(view->openExternalLinks());
    auto* close = dialog.findChild<QPushButton*>("closeButton");
    QCOMPARE(close->text(), QString("Закрити"));
    // A widget's minimum height is 0 until it is set, so this checks an explicit setting and not
    // the height the style happens to give.
    QCOMPARE(close->minimumHeight(), 30);
}

void TestHelpDialog::closing_data()
{
    // The column name and type must match the QFETCH in closing(), which looks the value up by
    // that name.
    QTest::addColumn<bool>("byButton");
    QTest::newRow("close button") << true;
    QTest::newRow("window close") << false;
}

// Runs once for each row of the table. The two ways of closing must stay distinguishable by
// result: the button accepts the dialog, closing the window rejects it.
void TestHelpDialog::closing()
{
    QFETCH(bool, byButton);
    HelpDialog dialog;
    // exec() blocks until the dialog ends, so the closing action has to be queued beforehand; the
    // zero timer fires once the dialog's own event loop is running. Passing the dialog as context
    // ties the timer to its lifetime, which keeps the lambda's references to locals valid.
    QTimer::singleShot(0, &dialog, [&] {
        if (byButton)
            QTest::mouseClick(dialog.findChild<QPushButton*>("closeButton"), Qt::LeftButton);
        else
            dialog.close();
    });
    // 42 is neither Accepted (1) nor Rejected (0), so if this timer has to end the dialog, the
    // comparison below fails in both rows. When the dialog closes in time, the pending timer is
    // dropped as the dialog is destroyed.
    QTimer::singleShot(5000, &dialog, [&] { dialog.done(42); }); // never hang the suite
    const int result = dialog.exec();
    QCOMPARE(result, byButton ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
}

// Supplies main() with an application object and runs the class. The include after it brings in
// the generated meta-object code, needed in this place because the Q_OBJECT class is declared in a
// source file and not in a header.
QTEST_MAIN(TestHelpDialog)
#include "tst_helpdialog.moc"
