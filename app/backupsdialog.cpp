/*
 * Fills a table by joining a listing of the backup folder with the recorded reasons, matched by
 * file name, and runs what the player asks for on the selected row. Rows are made only in
 * reload(): the constructor ends with it, and comparing, restoring and a successful delete come
 * back to it, so the table follows the folder. No path is stored per row; selectedPath() builds it
 * again from folder_ and the name shown, so the file column has to hold the exact file name. The
 * check box and the spin box write to the startup copy settings as soon as they change.
 */
#include "app/backupsdialog.h"

#include "app/comparecommand.h"
#include "app/replacecommands.h"
#include "gamefile/backupindex.h"
#include "gamefile/gameclientchoice.h"
#include "gamefile/startupcopysettings.h"
#include "storage/pathtext.h"
#include "storage/restorepoint.h"
#include "validation/plainmessagebox.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A row's date and size are written digit by digit: through QString::asprintf and
// QString::number, a full folder's took longer than putting all its rows into the table.

bool fits(int value, int limit)
{
    // The limits passed in are powers of ten, so a true result means the value fits its digits:
    // below 100 for two, below 10000 for four.
    return value >= 0 && value < limit;
}

// Writes value with count digits, leading zeros included, and moves out past them.
void putDigits(QChar*& out, long long value, int count)
{
    // Goes from the last place back, because value % 10 gives the lowest digit first: 7 with count
    // 2 puts 7 at out[1], then 0 at out[0]. Digits beyond count are lost and a negative value
    // gives characters below '0', so the range has to be settled before the call.
    for (int i = count - 1; i >= 0; --i) {
        out[i] = QChar(u'0' + static_cast<int>(value % 10));
        value /= 10;
    }
    // out refers to the caller's own pointer, so the next write continues where this one ended.
    out += count;
}

// DD.MM.YYYY hh:mm:ss
QString timeText(const LocalStamp& stamp)
{
    // A part too wide for its place goes through asprintf, which widens the field where
    // putDigits() would cut it: the year 12024 stays whole instead of becoming 2024.
    if (!fits(stamp.day, 100) || !fits(stamp.month, 100) || !fits(stamp.year, 10000) ||
        !fits(stamp.hour, 100) || !fits(stamp.minute, 100) || !fits(stamp.second, 100))
        return QString::asprintf("%02d.%02d.%04d %02d:%02d:%02d", stamp.day, stamp.month,
                                 stamp.year, stamp.hour, stamp.minute, stamp.second);
    // 14 digits and 5 separators. The text starts uninitialized, so the six calls below have to
    // write exactly these 19 characters.
    QString text(19, Qt::Uninitialized);
    QChar* out = text.data();
    const auto put = [&out](int value, int count, char16_t after) {
        putDigits(out, value, count);
        // Zero stands for no separator: after the seconds there is no place left to write one.
        if (after)
            *out++ = QChar(after);
    };
    put(stamp.day, 2, u'.');
    put(stamp.month, 2, u'.');
    put(stamp.year, 4, u' ');
    put(stamp.hour, 2, u':');
    put(stamp.minute, 2, u':');
    put(stamp.second, 2, 0);
    return text;
}

// Kibibytes with one decimal, a half rounded up, as QString::number(bytes / 1024.0, 'f', 1) gives
// them.
QString sizeText(qint64 bytes)
{
    const QString unit = QStringLiteral(" КБ");
    // Far beyond any copy; the sum below stays within 64 bits.
    if (bytes < 0 || bytes > (Q_INT64_C(1) << 50))
        return QString::number(static_cast<double>(bytes) / 1024.0, 'f', 1) + unit;
    // Counts in tenths of a kibibyte; adding 512, half the divisor, rounds to the nearest. 1280
    // bytes, exactly 1.25, give (12800 + 512) / 1024 = 13, shown as 1.3.
    const qint64 tenths = (bytes * 10 + 512) / 1024;
    // The length of the whole part, at least one digit so that an empty file shows 0.0. For 12345
    // tenths, whole goes 1234, 123, 12, 1 and digits ends at 4.
    int digits = 1;
    for (qint64 whole = tenths / 10; whole >= 10; whole /= 10)
        ++digits;
    // The 2 is for the decimal point and the single digit after it. The length must match what is
    // written below, since nothing else fills the text.
    QString text(digits + 2 + unit.size(), Qt::Uninitialized);
    QChar* out = text.data();
    putDigits(out, tenths / 10, digits);
    *out++ = QLatin1Char('.');
    putDigits(out, tenths % 10, 1);
    std::copy(unit.cbegin(), unit.cend(), out);
    return text;
}

// The size, right-aligned without storing the alignment in each item.
class SizeItem : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;

    QVariant data(int role) const override
    {
        // The view asks for the alignment through data(), so answering here is enough; the other
        // roles come from what the item stores.
        if (role == Qt::TextAlignmentRole)
            return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
        return QTableWidgetItem::data(role);
    }
};

// A long reason is cut at the column's edge; the whole of it shows on hovering, as text: a reason
// edited by hand that looks like markup is not rendered as such. Made when asked, not per row.
class ReasonItem : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;

    QVariant data(int role) const override
    {
        if (role != Qt::ToolTipRole)
            return QTableWidgetItem::data(role);
        // text() comes back into this override with the display role and leaves through the branch
        // above, so it does not recurse any deeper.
        const QString reason = text();
        if (!Qt::mightBeRichText(reason))
            return reason;
        // The paragraph tag makes the tooltip take the text as markup, which turns the escaped
        // characters back into what was typed: <b> is shown as those three characters. The pre
        // style keeps runs of spaces and stops wrapping.
        return QString(QStringLiteral("<p style=\"white-space:pre\">") + reason.toHtmlEscaped() +
                       QStringLiteral("</p>"));
    }
};

} // namespace

// folder_ is settled here, with forward slashes, and stays the same while the dialog lives. The
// widgets are children of the dialog, which deletes them, so the raw pointers need no cleanup.
BackupsDialog::BackupsDialog(const CommandOutput& output, QWidget* parent)
    : QDialog(parent), output_(output.withBoxParent(this)), commandOutput_(output),
      folder_(QDir::fromNativeSeparators(QString::fromStdString(pathToUtf8(backupFolder())))),
      folderOpener_([](const QString& folder) {
          return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
      })
{
    setWindowTitle(
        chosenGameClient() == GameClient::WorldOfTanks
            ? QStringLiteral("Резервні копії")
            : QStringLiteral("Резервні копії — %1").arg(gameClientName(chosenGameClient())));
    setModal(true);
    resize(920, 520);

    backupsTable = new QTableWidget(0, ColumnCount, this);
    backupsTable->setObjectName(QStringLiteral("backupsTable"));
    backupsTable->setHorizontalHeaderLabels({QStringLiteral("Дата й час"),
                                             QStringLiteral("Причина"), QStringLiteral("Файл"),
                                             QStringLiteral("Розмір")});
    // The commands act on one file, and selectedPath() takes the row from the first selected cell,
    // so more than one selected row would be ignored.
    backupsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    backupsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // An edited name would send the commands to another path, since the file column's text is read
    // back as the file name.
    backupsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    backupsTable->verticalHeader()->hide();
    backupsTable->setWordWrap(false);
    // Widths from sample texts: measuring every row would cost as much as filling them.
    const QFontMetrics metrics = backupsTable->fontMetrics();
    const int padding = 24;
    QHeaderView* header = backupsTable->horizontalHeader();
    header->resizeSection(
        DateColumn, metrics.horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + padding);
    header->resizeSection(FileColumn, metrics.horizontalAdvance(QStringLiteral(
                                          "preferences_0000_00_00_000000_start_00.xml")) +
                                          padding);
    header->resizeSection(SizeColumn,
                          metrics.horizontalAdvance(QStringLiteral("0000.0 КБ")) + padding);
    // The reason gets the width the other three columns leave, so it is the one that gives way in
    // a narrow window.
    header->setSectionResizeMode(ReasonColumn, QHeaderView::Stretch);

    emptyLabel = new QLabel(QStringLiteral("Резервних копій ще немає."), this);
    emptyLabel->setObjectName(QStringLiteral("emptyLabel"));

    compareBackupButton = new QPushButton(QStringLiteral("Порівняти з поточним конфігом"), this);
    compareBackupButton->setObjectName(QStringLiteral("compareBackupButton"));
    restoreSelectedButton = new QPushButton(QStringLiteral("Відновити"), this);
    restoreSelectedButton->setObjectName(QStringLiteral("restoreSelectedButton"));
    deleteBackupButton = new QPushButton(QStringLiteral("Видалити"), this);
    deleteBackupButton->setObjectName(QStringLiteral("deleteBackupButton"));
    openFolderButton = new QPushButton(QStringLiteral("Відкрити папку"), this);
    openFolderButton->setObjectName(QStringLiteral("openFolderButton"));
    auto* closeButton = new QPushButton(QStringLiteral("Закрити"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));

    startupCopyCheckBox = new QCheckBox(
        QStringLiteral("Зберігати копію під час запуску, якщо файл гри змінився"), this);
    startupCopyCheckBox->setObjectName(QStringLiteral("startupCopyCheckBox"));
    // The stored values go into both controls before their signals are connected, so showing them
    // does not write them back.
    startupCopyCheckBox->setChecked(startupcopysettings::enabled());
    keepStartupCopiesSpinBox = new QSpinBox(this);
    keepStartupCopiesSpinBox->setObjectName(QStringLiteral("keepStartupCopiesSpinBox"));
    // The range has to come before the value: a new QSpinBox allows 0 to 99 and would clamp a
    // larger stored number.
    keepStartupCopiesSpinBox->setRange(startupcopysettings::kMinimumKept,
                                       startupcopysettings::kMaximumKept);
    keepStartupCopiesSpinBox->setValue(startupcopysettings::kept());
    auto* keepLabel = new QLabel(QStringLiteral("Зберігати копій запуску:"), this);
    keepLabel->setBuddy(keepStartupCopiesSpinBox);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(compareBackupButton);
    buttons->addWidget(restoreSelectedButton);
    buttons->addWidget(deleteBackupButton);
    buttons->addStretch();
    buttons->addWidget(openFolderButton);
    auto* settings = new QHBoxLayout;
    settings->addWidget(startupCopyCheckBox);
    settings->addStretch();
    settings->addWidget(keepLabel);
    settings->addWidget(keepStartupCopiesSpinBox);
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(closeButton);
    // The three rows were made without a parent; adding them to this layout hands over their
    // ownership.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(backupsTable);
    layout->addWidget(emptyLabel);
    layout->addLayout(buttons);
    layout->addLayout(settings);
    layout->addLayout(closing);

    connect(backupsTable, &QTableWidget::itemSelectionChanged, this, &BackupsDialog::updateButtons);
    // The first press of a double click has already selected the row, so the cell's position is
    // not needed.
    connect(backupsTable, &QTableWidget::cellDoubleClicked, this, [this] { compareSelected(); });
    connect(compareBackupButton, &QPushButton::clicked, this, &BackupsDialog::compareSelected);
    connect(restoreSelectedButton, &QPushButton::clicked, this, &BackupsDialog::restoreSelected);
    connect(deleteBackupButton, &QPushButton::clicked, this, &BackupsDialog::deleteSelected);
    connect(openFolderButton, &QPushButton::clicked, this, &BackupsDialog::openFolder);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(startupCopyCheckBox, &QCheckBox::toggled, this, &startupcopysettings::setEnabled);
    connect(keepStartupCopiesSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &startupcopysettings::setKept);

    // Has to come last: it uses the table, the empty label and, through updateButtons(), the three
    // buttons that need a selection.
    reload();
}

void BackupsDialog::setFolderOpener(std::function<bool(const QString&)> opener)
{
    // An empty function is accepted; openFolder() then makes the folder and returns without a
    // message.
    folderOpener_ = std::move(opener);
}

void BackupsDialog::reload()
{
    // The chosen client's copies, and the files of no client's pattern (the player's own).
    const std::vector<BackupCopy> all = listBackupCopies(utf8ToPath(folder_.toStdString()));
    const GameClient client = chosenGameClient();
    // The rows keep the order of the listing. The unfiltered list is needed again at the end,
    // where the other clients' names count too.
    std::vector<BackupCopy> rows;
    rows.reserve(all.size());
    for (const BackupCopy& copy : all)
        if (!copy.name || copy.name->client == client)
            rows.push_back(copy);
    const BackupIndex index(output_);
    const QHash<QString, QString> reasons = index.reasons();
    const QString unknown = backupreason::unknown();

    // Holds back repainting while the rows are replaced; it has to be switched on again before
    // leaving.
    backupsTable->setUpdatesEnabled(false);
    backupsTable->clearContents();
    backupsTable->setRowCount(static_cast<int>(rows.size()));
    // Counts the rows that have a recorded reason. With 3 such rows and 4 reasons in the index,
    // one reason belongs to a name not shown, and the check at the end goes on to look for it.
    int recorded = 0;
    for (int r = 0; r < backupsTable->rowCount(); ++r) {
        const BackupCopy& row = rows[static_cast<std::size_t>(r)];
        const QString name = QString::fromStdString(row.fileName);
        const auto reason = reasons.constFind(name);
        if (reason != reasons.constEnd())
            ++recorded;
        // The table takes ownership of each item and deletes it when the contents are cleared.
        backupsTable->setItem(r, DateColumn, new QTableWidgetItem(timeText(row.time)));
        backupsTable->setItem(r, ReasonColumn,
                              new ReasonItem(reason != reasons.constEnd() ? *reason : unknown));
        backupsTable->setItem(r, FileColumn, new QTableWidgetItem(name));
        backupsTable->setItem(r, SizeColumn, new SizeItem(sizeText(static_cast<qint64>(row.size))));
    }
    backupsTable->setUpdatesEnabled(true);
    emptyLabel->setVisible(rows.empty());
    // Called directly, because clearing the contents resets the model, which drops the selection
    // without a selection signal; the buttons would otherwise stay enabled with nothing selected.
    updateButtons();

    // Each listed name matched at most one reason: any other belongs to a file no longer here, or
    // to another client's copy.
    if (recorded < reasons.size()) {
        // Built from the whole listing, not from the rows shown: another client's copy is still in
        // the folder, and its reason must not be taken for a leftover.
        QSet<QString> listed;
        for (const BackupCopy& row : all)
            listed.insert(QString::fromStdString(row.fileName));
        index.forgetFilesGone(folder_, listed);
    }
}

QString BackupsDialog::selectedPath() const
{
    // An empty path stands for no selection, and the commands return on it without doing anything.
    const QList<QTableWidgetItem*> selected = backupsTable->selectedItems();
    if (selected.isEmpty())
        return {};
    // A selected cell may be in any column; only its row matters, and the name is read from the
    // file column of that row.
    const QTableWidgetItem* file = backupsTable->item(selected.first()->row(), FileColumn);
    return file ? QDir(folder_).absoluteFilePath(file->text()) : QString();
}

void BackupsDialog::updateButtons()
{
    // Covers the buttons that act on a row; opening the folder and closing need no selection.
    const bool chosen = !backupsTable->selectedItems().isEmpty();
    compareBackupButton->setEnabled(chosen);
    restoreSelectedButton->setEnabled(chosen);
    deleteBackupButton->setEnabled(chosen);
}

void BackupsDialog::compareSelected()
{
    const QString path = selectedPath();
    if (path.isEmpty())
        return;
    compareBackupFile(commandOutput_, path);
    // Runs whatever the outcome, because the comparison may itself have led to a restore or a
    // transfer.
    reload();
}

void BackupsDialog::restoreSelected()
{
    const QString path = selectedPath();
    if (path.isEmpty())
        return;
    restoreBackupFile(commandOutput_, path);
    reload();
}

void BackupsDialog::deleteSelected()
{
    const QString path = selectedPath();
    if (path.isEmpty())
        return;
    const QString name = QFileInfo(path).fileName();
    const QString title = QStringLiteral("Видалення резервної копії");
    // An answer other than Yes returns before the file is touched, and No is given as the default.
    if (showPlainMessage(this, QMessageBox::Question, title,
                         QStringLiteral("Перемістити %1 у кошик?").arg(name),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;

    QFile file(path);
    // After a failed move the row and its reason both stay: the return below comes before forget()
    // and reload().
    if (!file.moveToTrash()) {
        const QString reason = file.errorString();
        const QString text =
            QStringLiteral("Не вдалося перемістити файл у кошик: %1 (%2)").arg(name, reason);
        output_.report(title, text, false, "BackupsDialog::Delete",
                       (name + QStringLiteral(": ") + reason).toStdString());
        return;
    }
    output_.log(QStringLiteral("Резервну копію переміщено в кошик: %1").arg(name));
    output_.record("BackupsDialog::Delete", true, name.toStdString());
    // The reason goes only once the file is in the trash, and before reload(), which would
    // otherwise find a reason without a file.
    BackupIndex(output_).forget(name);
    reload();
}

void BackupsDialog::openFolder()
{
    // The folder may not exist yet, and a file manager cannot show a missing one; mkpath() also
    // succeeds when it is already there.
    QDir().mkpath(folder_);
    // Only an opener that returns false leads to the message below; having none set counts as
    // done.
    if (!folderOpener_ || folderOpener_(folder_))
        return;
    // The path in full, so that the player can go there some other way.
    const QString text =
        QStringLiteral("Не вдалося відкрити папку: %1").arg(QDir::toNativeSeparators(folder_));
    output_.log(text);
    output_.box(QStringLiteral("Резервні копії"), text, true);
}
