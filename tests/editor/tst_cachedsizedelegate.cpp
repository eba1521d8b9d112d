#include "editor/cachedsizedelegate.h"

#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTreeWidget>

// The cached sizes must be the ones the plain delegate gives, also after the font changes and for
// rows with a font of their own.
class CachedSizeDelegateTest : public QObject
{
    Q_OBJECT

private slots:
    void sizesMatchThePlainDelegate();
};

void CachedSizeDelegateTest::sizesMatchThePlainDelegate()
{
    QTreeWidget tree;
    auto* bold = new QTreeWidgetItem({QStringLiteral("Sound Settings")});
    QFont boldFont = tree.font();
    boldFont.setBold(true);
    boldFont.setPointSize(boldFont.pointSize() + 6);
    bold->setFont(0, boldFont);
    tree.addTopLevelItem(bold);
    // The same text as the bold row, without a font of its own, measured first.
    tree.addTopLevelItem(new QTreeWidgetItem({QStringLiteral("Sound Settings")}));
    tree.addTopLevelItem(new QTreeWidgetItem({QStringLiteral("Загальна гучність")}));
    tree.addTopLevelItem(new QTreeWidgetItem({QStringLiteral("Sound Settings")}));

    CachedSizeDelegate cached;
    QStyledItemDelegate plain;
    QStyleOptionViewItem option;
    option.initFrom(&tree);
    QFont larger = option.font;
    larger.setPointSize(larger.pointSize() * 2);
    for (const QFont& font : {option.font, larger, option.font}) {
        option.font = font;
        for (int row : {1, 0, 2, 3, 1}) {
            const QModelIndex index = tree.model()->index(row, 0);
            QCOMPARE(cached.sizeHint(option, index), plain.sizeHint(option, index));
        }
    }
    // The check above must be able to fail: the fonts give different sizes.
    const QModelIndex plainRow = tree.model()->index(1, 0);
    QStyleOptionViewItem largerOption = option;
    largerOption.font = larger;
    QVERIFY(plain.sizeHint(option, plainRow) != plain.sizeHint(largerOption, plainRow));
    QVERIFY(plain.sizeHint(option, plainRow) != plain.sizeHint(option, tree.model()->index(0, 0)));
}

QTEST_MAIN(CachedSizeDelegateTest)
#include "tst_cachedsizedelegate.moc"
