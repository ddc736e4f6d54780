#pragma once
// The planning view on a copy of the demonstration folder: the planning
// symbols with their side-view keys, the side-view symbol table and the view
// and jaw pictures of the factory data, and a plan table the tests fill.
#include "lib/jximports/controls/JXImage.h"
#include "lib/kalvorutil/chart/GZSAnsicht.h"
#include "lib/kalvorutil/chart/ZipBlob.h"
#include "platform/engine/TField.h"
#include "platform/os/FileNames.h"
#include "tests/platform/engine/EngineFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

class GZSAnsichtFixture : public EngineFixture {
protected:
    // The factory's view pictures: the chart's width and half its height.
    static constexpr int BildBreite = 350, BildHoehe = 358;

    static QString Werk(const QString& Name) { return QStringLiteral(QUORBEL_FACTORY_DATA "/Daten/") + Name; }

    void SetUp() override
    {
        EngineFixture::SetUp();
        Pfad = Tree.DataDir();
        if (!QFileInfo::exists(Werk(QString())))
            GTEST_SKIP() << "no factory data in " << QUORBEL_FACTORY_DATA;
        // The planning symbols with their side-view keys, the side-view
        // symbols and the view pictures, as the demonstration folder has them.
        for (const QString& Name : {QStringLiteral("GZSJUMSYM.DB"), QStringLiteral("GZSSEISYM.DB")}) {
            QString Gefunden;
            ASSERT_TRUE(FindFileNoCase(Werk(Name), Gefunden)) << Name.toStdString();
            ASSERT_TRUE(QFile::copy(Gefunden, JoinPath(Pfad, QFileInfo(Gefunden).fileName())));
        }
        SchreibeAnsichtsbilder();
        Katalog = std::make_unique<TDatabase>(&Session);
        Katalog->SetDatabaseName(QStringLiteral("VozevaRaved"));
        Katalog->SetDirectory(Pfad);
        Katalog->Open();
        LegePlanungAn();
    }

    void TearDown() override
    {
        Ansicht.reset();
        Katalog.reset();
        EngineFixture::TearDown();
    }

    template <class T = TGZSAnsicht>
    T& Aktiv(TAnsicht Welche = gaFront)
    {
        auto A = std::make_unique<T>(nullptr, &Session);
        T& Ergebnis = *A;
        Ansicht = std::move(A);
        Ansicht->DataBaseName = QStringLiteral("Daruze");
        Ansicht->TableName = QStringLiteral("GZSSEISYM.DB");
        Ansicht->SetOKBitmap(Kiefer(true, true));
        Ansicht->SetUKBitmap(Kiefer(false, true));
        Ansicht->SetOKBitmapFrei(Kiefer(true, false));
        Ansicht->SetUKBitmapFrei(Kiefer(false, false));
        Ansicht->SetzeAnsicht(Welche);
        Ansicht->SetActive(true);
        return Ergebnis;
    }

    void LegePlanungAn()
    {
        TFieldDefs F;
        for (const char* N : {"Buchung", "PlanungNr", "Zahn", "Planung", "Jumbo"})
            F.Add(QString::fromLatin1(N), ftInteger, 0);
        F.Add(QStringLiteral("Counter"), ftAutoInc, 0);
        TIndexDefs I;
        I.Add(QString(), QStringLiteral("Buchung;PlanungNr;Zahn;Planung;Jumbo"), ixPrimary | ixUnique);
        Db->CreateTable(QStringLiteral("GZSPlanung.db"), F, I);
    }

    void Plane(int Buchung, int PlanungNr, int Zahn, int Planung, int Jumbo = 0)
    {
        auto T = OpenTable(QStringLiteral("GZSPlanung.db"));
        T->Append();
        T->FieldByName(QStringLiteral("Buchung")).SetAsInteger(Buchung);
        T->FieldByName(QStringLiteral("PlanungNr")).SetAsInteger(PlanungNr);
        T->FieldByName(QStringLiteral("Zahn")).SetAsInteger(Zahn);
        T->FieldByName(QStringLiteral("Planung")).SetAsInteger(Planung);
        T->FieldByName(QStringLiteral("Jumbo")).SetAsInteger(Jumbo);
        T->Post();
    }

    // The factory's side-view picture of a key, picture tooth and view code.
    QImage SymbolBild(int Link, int Zahn, const QString& Code)
    {
        auto T = OpenTable(QStringLiteral("GZSSEISYM.DB"), QStringLiteral("JumSym;Zahn;Ansicht"));
        if (!T->FindKey({Link, Zahn, Code.isEmpty() ? QVariant() : QVariant(Code)})) {
            ADD_FAILURE() << "no side-view row " << Link << "/" << Zahn << "/" << Code.toStdString();
            return QImage();
        }
        TBitmap Bild;
        UnzipBlobToBitmap(Bild, static_cast<TBlobField&>(T->FieldByName(QStringLiteral("Symbol"))), true);
        return Bild.Image().convertToFormat(QImage::Format_RGB32);
    }

    // Where the plain tooth lies in its symbol picture.
    QRect ZahnRechteck(int Zahn, const QString& Code)
    {
        const QImage Bild = SymbolBild(-1, Zahn, Code);
        const QRgb Schluessel = Bild.pixel(0, Bild.height() - 1);
        QRect R;
        for (int Y = 0; Y < Bild.height(); ++Y)
            for (int X = 0; X < Bild.width(); ++X)
                if (Bild.pixel(X, Y) != Schluessel)
                    R |= QRect(X, Y, 1, 1);
        return R;
    }

    static QImage Datei(const QString& Name)
    {
        TBitmap B;
        B.LoadFromFile(Werk(Name));
        return B.Image().convertToFormat(QImage::Format_RGB32);
    }
    // The front picture, or the side picture as the file holds it (the left side).
    static QImage Grundbild(bool Seite = false)
    {
        return Datei(Seite ? QStringLiteral("gzsSeite.bmp") : QStringLiteral("gzsFront.bmp"));
    }
    static QImage Gesichtsbild(bool Seite)
    {
        return Datei(Seite ? QStringLiteral("gzsSeiteFace.bmp") : QStringLiteral("gzsFrontFace.bmp"));
    }
    // The jaw pictures the factory has for the callers that assign them.
    static TBitmap Kiefer(bool Oben, bool MitZaehnen)
    {
        TBitmap B;
        B.LoadFromFile(Werk(QStringLiteral("gzs%1%2.bmp")
                                .arg(Oben ? QStringLiteral("OK") : QStringLiteral("UK"))
                                .arg(MitZaehnen ? QString() : QStringLiteral("Frei"))));
        return B;
    }

    void SchreibeAnsichtsbilder()
    {
        for (const char* Name : {"gzsFront.bmp", "gzsFrontFace.bmp", "gzsSeite.bmp", "gzsSeiteFace.bmp"}) {
            const QString Ziel = JoinPath(Pfad, QLatin1String(Name));
            QFile::remove(Ziel);
            ASSERT_TRUE(QFile::copy(Werk(QLatin1String(Name)), Ziel)) << Name;
        }
    }

    QImage Gezeigt() const { return Ansicht->GetBitmap().Image().convertToFormat(QImage::Format_RGB32); }

    // Whether a cursor of this process still holds the table: an exclusive
    // open is refused while any cursor has it open.
    bool Frei(const QString& Alias, const QString& Name)
    {
        TTable T(&Session);
        T.SetDatabaseName(Alias);
        T.SetTableName(Name);
        T.Exclusive = true;
        try {
            T.Open();
        } catch (const EDatabaseError&) {
            return false;
        }
        T.Close();
        return true;
    }

    QString Pfad;
    std::unique_ptr<TDatabase> Katalog;
    std::unique_ptr<TGZSAnsicht> Ansicht;
};

// Records the symbols ZeigePlanung asks for, then draws them.
class AufzeichnendeAnsicht : public TGZSAnsicht {
public:
    using TGZSAnsicht::TGZSAnsicht;
    void AddSymbol(int Zahn, int LinkSymbol) override
    {
        Aufrufe.emplace_back(Zahn, LinkSymbol);
        TGZSAnsicht::AddSymbol(Zahn, LinkSymbol);
    }
    std::vector<std::pair<int, int>> Aufrufe;
    std::vector<std::pair<int, int>> Von(int Zahn) const
    {
        std::vector<std::pair<int, int>> Z;
        for (const auto& A : Aufrufe)
            if (A.first == Zahn)
                Z.push_back(A);
        return Z;
    }
};
