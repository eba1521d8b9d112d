/*
 * Builds the help window and fills it with a page held in the program itself. The constructor
 * first creates the text browser and the close button, then turns the HTML constant into the
 * browser's document, with the version put in for its placeholder. The page is loaded once for
 * each dialog, and nothing is read from disk for it.
 */
#include "app/helpdialog.h"

#include "tarnwick/version.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// {version} is the major and minor version.
const char kHelpHtml[] = R"(
    <h1>Довідка та Часті Питання (FAQ)</h1>

    <p>Ласкаво прошу до програми Tarnwick</p>
    <p>Конфігураційний файл (preferences.xml) - файл, який зберігає в собі налаштування гри World of Tanks.</p>

    <h2>Як користуватися програмою:</h2>
    <ul>
        <li><b>Перевірити папки:</b> Натисніть цю кнопку при першому запуску, щоб створити необхідні директорії.</li>
        <li><b>Створити резервну копію:</b> Зберігає поточний файл налаштувань гри (<code>preferences.xml</code>) у папку <code>Restored Configs</code> з датою та часом у назві. Рекомендується робити перед будь-якими змінами.</li>
        <li><b>Відновити з копії:</b> Дозволяє вибрати раніше створену резервну копію з папки <code>Restored Configs</code> і замінити нею поточний файл налаштувань гри.</li>
        <li><b>Автоматична резервна копія:</b> Перед кожною заміною файлу налаштувань гри (застосування конфігу або відновлення з копії) програма зберігає поточний файл у папку <code>Restored Configs</code>, тож будь-яку заміну можна скасувати відновленням з копії.</li>
        <li><b>Встановити нікнейм:</b> Зберігає ваш ігровий нікнейм (використовується для ідентифікації, але не впливає на гру).</li>
        <li><b>Показати нікнейм:</b> Відображає збережений нікнейм.</li>
        <li><b>Показати конфіг користувача:</b> Дозволяє вибрати конфігураційний файл <code>.xml</code> з папки <code>User Configs</code> (або з будь-якої іншої директорії) та переглянути його відфільтровані налаштування (тільки для читання).</li>
        <li><b>Редагувати конфіг користувача:</b> Дозволяє вибрати конфігураційний файл <code>.xml</code> з папки <code>User Configs</code> (або з будь-якої іншої директорії) та змінити його налаштування. Зміни зберігаються у вибраний файл.</li>
        <li><b>Застосувати конфіг користувача:</b> Дозволяє вибрати конфігураційний файл <code>.xml</code> з папки <code>User Configs</code> (або з будь-якої іншої директорії) та <b>замінити</b> ним поточний файл налаштувань гри (<code>preferences.xml</code>). <strong>Увага:</strong> Ця дія перезаписує ваші ігрові налаштування!</li>
        <li><b>Переглянути поточний конфіг гри:</b> Показує відфільтровані налаштування з поточного конфігураційного файлу <code>preferences.xml</code> (тільки для читання).</li>
        <li><b>Валідація конфігу:</b> Дозволяє вибрати будь-який <code>.xml</code> файл і перевірити його на коректність формату та наявність очікуваної структури.</li>
        <li><b>Статистика гравця:</b> Відкриває нове вікно, де можна ввести нікнейм гравця та отримати його основну статистику (кількість боїв, відсоток перемог, середню шкоду тощо) за допомогою офіційного Wargaming API.</li>
        <li><b>AI Помічник:</b> Відкриває вікно чату зі штучним інтелектом (на базі Google Gemini). Ви можете ставити запитання щодо гри World of Tanks (механіки, танки, тактики тощо), і AI спробує надати відповідь. Якщо позначено «Враховувати мої налаштування гри», помічник бачить лише ті налаштування, які показує програма, і може запропонувати зміни: їх можна переглянути поруч із поточними й застосувати (перед заміною зберігається резервна копія).</li>
        <li><b>Вихід:</b> Закриває програму.</li>
    </ul>

    <h2>Часті Питання (FAQ):</h2>

    <p><b>П: Де знаходиться файл налаштувань гри (preferences.xml)?</b></p>
    <p>В: Зазвичай він знаходиться у папці <code>%APPDATA%\Wargaming.net\WorldOfTanks\</code> (де <code>%APPDATA%</code> - це системна папка, наприклад, <code>C:\Users\ВашеІм'я\AppData\Roaming</code>).</p>

    <p><b>П: Чи може ця програма зламати мою гру?</b></p>
    <p>В: При роботі з конфігураційним файлом програма лише редагує його. Некоректні значення можуть призвести до скидання налаштувань гри до стандартних. Завжди робіть резервну копію перед редагуванням або застосуванням конфігів. Функція статистики лише читає дані з серверів Wargaming і не впливає на ваш акаунт чи гру.</p>

    <p><b>П: Чому я не бачу всіх налаштувань гри при редагуванні?</b></p>
    <p>В: Програма показує та дозволяє редагувати лише певну, відому їй підмножину налаштувань для спрощення інтерфейсу та зменшення ризику помилок.</p>

    <p><b>П: Де зберігаються резервні копії та конфіги користувача?</b></p>
    <p>В: У підпапках програми: <code>Restored Configs</code> для резервних копій, <code>User Configs</code> для ваших власних конфігураційних файлів.</p>

    <p><b>П: Як працює функція статистики? Чи потрібен API ключ?</b></p>
    <p>В: Функція використовує публічне Wargaming API для отримання даних. Для неї потрібен ідентифікатор застосунку Wargaming (application id): введіть його в меню «Налаштування» → «Ключі API...», де вводиться і ключ для AI Помічника. Програма надсилає запити до серверів Wargaming, щоб знайти ID гравця за нікнеймом, а потім його статистику.</p>

    <p><b>П: На які запитання може відповідати AI Помічник?</b></p>
    <p>В: Він налаштований відповідати на запитання, пов'язані з грою World of Tanks: про танки, їх характеристики, ігрові механіки, тактики, поради для гравців тощо. Помічник уникатиме тем, не пов'язаних з грою. Якість відповідей залежить від можливостей моделі Google Gemini.</p>

    <hr>
    <p><i>Версія програми: {version}</i></p>
    )";

} // namespace

HelpDialog::HelpDialog(QWidget* parent) : QDialog(parent)
{
    // The order matters: helpView is null until setupUi creates it, and loadHelpContent uses it
    // without a check.
    setupUi();
    loadHelpContent();
    // The window can grow but not shrink below 600 by 450, which keeps room for the long list
    // entries.
    setMinimumSize(600, 450);
}

void HelpDialog::setupUi()
{
    setWindowTitle(QStringLiteral("Довідка / FAQ"));

    // Constructed with the dialog as its parent, the layout becomes the dialog's own and resizes
    // the widgets along with it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);

    // The dialog is the parent and deletes the browser with itself, so the class needs no
    // destructor for its raw pointers.
    helpView = new QTextBrowser(this);
    helpView->setObjectName(QStringLiteral("helpView"));
    helpView->setReadOnly(true);
    // A web link added to the page opens in the system's browser; without this the text browser
    // would try to load it as its own next page.
    helpView->setOpenExternalLinks(true);
    // The browser takes the spare space in both directions, so enlarging the window shows more of
    // the text while the button row keeps its height.
    helpView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(helpView);

    auto* buttonRow = new QHBoxLayout;
    // The expanding spacer takes the free width to the left of the button and so holds it at the
    // right edge. The row owns the spacer once it is added.
    buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    closeButton = new QPushButton(QStringLiteral("Закрити"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setMinimumHeight(30);
    buttonRow->addWidget(closeButton);
    // Adding the row hands it to the outer layout, which is why it was created without a parent.
    layout->addLayout(buttonRow);

    // Closing through the button ends the dialog with the Accepted result, while Escape ends it
    // with Rejected; a caller that looks at the result would see the difference.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Needs helpView to exist. setHtml replaces the whole document, so a second call would show the
// same page again from its top rather than add to it.
void HelpDialog::loadHelpContent()
{
    // Each arg() fills the lowest numbered place left, so major 2 and minor 5 give 2.5. The patch
    // number is not shown.
    const QString version =
        QStringLiteral("%1.%2").arg(TARNWICK_VERSION_MAJOR).arg(TARNWICK_VERSION_MINOR);
    // The constant holds Cyrillic letters as UTF-8 bytes, so it is decoded as such before the
    // replacement. A named placeholder is used rather than arg(), so the percent signs in the
    // page, as in %APPDATA%, need no thought. Every occurrence of the placeholder is replaced, and
    // its spelling here must match the one in the page.
    helpView->setHtml(QString::fromUtf8(kHelpHtml).replace(QStringLiteral("{version}"), version));
    // Done after the page is set, so that the cursor belongs to the new document and the view
    // starts at the heading.
    helpView->moveCursor(QTextCursor::Start);
}
