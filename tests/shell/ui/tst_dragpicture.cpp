#include <QtTest>

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "shell/ui/dragpicture.h"

namespace {

// What a drag picture goes through: notes' fills, borders and texts, antialiased outlines, then
// every pixel made translucent.
void paintLikeADrag(QPixmap *picture)
{
    QPainter p(picture);
    for (int i = 0; i < 6; ++i) {
        const QRect note(10 + 70 * i, 10 + 20 * i, 60, 30);
        p.fillRect(note, QColor(255, 255, 200));
        p.setPen(QPen(Qt::black, 2));
        p.drawRect(note);
        p.drawText(note, Qt::AlignCenter, QStringLiteral("注%1").arg(i));
        p.setRenderHint(QPainter::Antialiasing, i % 2);
        p.drawEllipse(note.adjusted(-5, -5, 5, 5));
    }
    p.resetTransform();
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.fillRect(picture->rect(), QColor(0, 0, 0, 170));
}

} // namespace

class TestDragPicture : public QObject {
    Q_OBJECT

private slots:
    void blankPictureDrawsAsAFilledOne_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("small") << QSize(480, 160);
        QTest::newRow("beyond a megapixel") << QSize(1700, 900);
        QTest::newRow("one pixel") << QSize(1, 1);
    }

    // A blank picture is transparent all over, and what is drawn into it gives the pixels a
    // filled picture gives; once let go, it and its copies hold one pixel.
    void blankPictureDrawsAsAFilledOne()
    {
        QFETCH(QSize, size);
        QPixmap blank = blankDragPicture(size);
        QCOMPARE(blank.size(), size);
        QVERIFY(blank.hasAlphaChannel());
        QImage empty(size, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        QCOMPARE(blank.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), empty);

        QPixmap filled(size);
        filled.fill(Qt::transparent);
        paintLikeADrag(&blank);
        paintLikeADrag(&filled);
        QCOMPARE(blank.toImage(), filled.toImage());

        const QPixmap copy = blank;
        releaseDragPicturePixels(blank);
        if (size.width() > 1 || size.height() > 1) {
            QCOMPARE(blank.size(), QSize(1, 1));
            QCOMPARE(copy.size(), QSize(1, 1));
        }
    }
};

QTEST_MAIN(TestDragPicture)
#include "tst_dragpicture.moc"
