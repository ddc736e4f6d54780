// The treating dentists' list: rows without a number are never stored, a
// number twice is turned away with its message, "Abbruch" asks about a pending
// row, and F4 and Esc stand for "OK" and "Abbruch".
#include "patients/TdlgBehandler.h"

#include "lib/jximports/system/MessageDlg.h"
#include "lib/kalvorutil/data/TDBGrid.h"
#include "tests/patients/PatientFixture.h"
#include "tests/support/MsgScript.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace {

class BehandlerTest : public PatientFixture {
protected:
    void SetUp() override
    {
        PatientFixture::SetUp();
        CreateTable(QStringLiteral("BEHANDLER.DB"));
        CreateTable(QStringLiteral("ANREDEN.DB"));
        TTable Anreden(&Session);
        OpenTable(Anreden, QStringLiteral("ANREDEN.DB"));
        for (const char* A : {"Herr Dr.", "Frau Dr."}) {
            Anreden.Append();
            Anreden.FieldByName("Anrede").SetAsString(QString::fromUtf8(A));
            Anreden.Post();
        }
        TTable Behandler(&Session);
        OpenTable(Behandler, QStringLiteral("BEHANDLER.DB"));
        Behandler.Append();
        Behandler.FieldByName("NummerBehandler").SetAsString(QStringLiteral("1"));
        Behandler.FieldByName("Name").SetAsString(QStringLiteral("Alt"));
        Behandler.Post();
        Dlg = std::make_unique<TdlgBehandler>();
    }
    void TearDown() override
    {
        Dlg.reset();
        PatientFixture::TearDown();
    }
    void NeueZeile(const QString& Nummer, const QString& Name)
    {
        Dlg->tblBehandler.Append();
        Dlg->tblBehandler.FieldByName("NummerBehandler").SetAsString(Nummer);
        Dlg->tblBehandler.FieldByName("Name").SetAsString(Name);
    }
    int Zeilen(const QString& Nummer) { return CountRows(QStringLiteral("BEHANDLER.DB"), "NummerBehandler", Nummer); }
    QString NameVon(const QString& Nummer)
    {
        TTable T(&Session);
        OpenTable(T, QStringLiteral("BEHANDLER.DB"));
        for (T.First(); !T.Eof(); T.Next())
            if (T.FieldByName("NummerBehandler").AsString() == Nummer)
                return T.FieldByName("Name").AsString();
        return {};
    }
    std::unique_ptr<TdlgBehandler> Dlg;
};

TEST_F(BehandlerTest, OpensWithTheDentistsAndOffersTheSalutations)
{
    EXPECT_EQ(Dlg->windowTitle(), QStringLiteral("Behandler bearbeiten"));
    EXPECT_EQ(Dlg->tblBehandler.RecordCount(), 1);
    EXPECT_EQ(Dlg->Anreden(), (QStringList{QStringLiteral("Frau Dr."), QStringLiteral("Herr Dr.")}));
    EXPECT_EQ(Dlg->btnOK->toolTip(), QStringLiteral("Daten speichern und beenden"));
    EXPECT_EQ(Dlg->btnAbbruch->toolTip(), QStringLiteral("Bearbeitung ohne Änderung abbrechen"));
}

TEST_F(BehandlerTest, ANewRowWithoutNumberIsNeitherPostedNorAskedAboutAndGoesWithTheDialog)
{
    for (const bool Ok : {true, false}) {
        SCOPED_TRACE(Ok ? "OK" : "Abbruch");
        Dlg = std::make_unique<TdlgBehandler>();
        NeueZeile(QString(), QStringLiteral("Ohne Nummer"));
        Ok ? Dlg->btnOKClick() : Dlg->btnAbbruchClick();
        EXPECT_EQ(Dlg->result(), Ok ? TdlgBehandler::mrOk : TdlgBehandler::mrCancel);
        EXPECT_EQ(Zeilen(QString()), 0);
        EXPECT_EQ(CountRows(QStringLiteral("BEHANDLER.DB"), "Name", QStringLiteral("Ohne Nummer")), 0);
    }
    ExpectNothingAsked();
}

TEST_F(BehandlerTest, ANumberEnteredTwiceShowsItsMessageAndLeavesTheExistingRowUnchanged)
{
    NeueZeile(QStringLiteral("1"), QStringLiteral("Neu"));
    Dlg->btnOKClick();
    ExpectBeep(TBeepKind::Warning);
    EXPECT_EQ(MsgTexts(), QStringList{QStringLiteral("Behandler Nummer >1< ist bereits vorhanden !")});
    EXPECT_EQ(Zeilen(QStringLiteral("1")), 1);
    EXPECT_EQ(NameVon(QStringLiteral("1")), QStringLiteral("Alt"));
    EXPECT_EQ(Dlg->result(), TdlgBehandler::mrOk);
}

TEST_F(BehandlerTest, AbbruchAsksAboutAPendingRowYesPostsNoDropsAbortKeepsEditing)
{
    struct Fall { const char* Antwort; int Ergebnis; int Zeilen; TDataSetState Zustand; };
    for (const Fall& F : {Fall{"Yes", TdlgBehandler::mrCancel, 1, dsBrowse}, Fall{"No", TdlgBehandler::mrCancel, 0, dsBrowse},
                          Fall{"Abort", 0, 0, dsInsert}}) {
        SCOPED_TRACE(F.Antwort);
        Dlg = std::make_unique<TdlgBehandler>();
        NeueZeile(QStringLiteral("7"), QStringLiteral("Sieben"));
        ExpectQuestion(QString::fromLatin1(F.Antwort),
                       QStringLiteral("Bearbeitung der Behandler-Datei abbrechen.\rSollen die Änderungen noch "
                                      "gespeichert werden?"));
        Dlg->btnAbbruchClick();
        EXPECT_EQ(Dlg->result(), F.Ergebnis);
        EXPECT_EQ(Dlg->tblBehandler.State(), F.Zustand);
        EXPECT_EQ(Zeilen(QStringLiteral("7")), F.Zeilen);
        Dlg.reset();
        TTable T(&Session);
        OpenTable(T, QStringLiteral("BEHANDLER.DB"));
        for (T.First(); !T.Eof(); T.Next())
            if (T.FieldByName("NummerBehandler").AsString() == QStringLiteral("7"))
                T.Delete();
    }
    ExpectBeep(TBeepKind::Warning);
}

TEST_F(BehandlerTest, F4RunsOkAndEscRunsAbbruch)
{
    Dlg->show();
    NeueZeile(QStringLiteral("2"), QStringLiteral("Zwei"));
    QTest::keyClick(Dlg->grdBehandler, Qt::Key_F4);
    EXPECT_EQ(Dlg->result(), TdlgBehandler::mrOk);
    EXPECT_EQ(NameVon(QStringLiteral("2")), QStringLiteral("Zwei"));

    Dlg = std::make_unique<TdlgBehandler>();
    Dlg->show();
    NeueZeile(QStringLiteral("3"), QStringLiteral("Drei"));
    ExpectQuestion(QStringLiteral("No"), QStringLiteral("Behandler-Datei abbrechen"));
    QTest::keyClick(Dlg->grdBehandler, Qt::Key_Escape);
    EXPECT_EQ(Dlg->result(), TdlgBehandler::mrCancel);
    EXPECT_EQ(Zeilen(QStringLiteral("3")), 0);
}

// A picture for a person to look at; nothing is compared.
TEST_F(BehandlerTest, SavesAPictureOfTheDialog)
{
    const QString Folder = QDir::current().filePath(QStringLiteral("patients_screens"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    EXPECT_TRUE(Dlg->grab().save(Folder + QStringLiteral("/behandler.png")));
    std::cout << "Bild in " << Folder.toStdString() << "\n";
}

}  // namespace

namespace {

TEST_F(BehandlerTest, TheSalutationColumnOffersTheSalutationsAndTakesFreeText)
{
    Dlg->show();
    const QModelIndex Zelle = Dlg->grdBehandler->model()->index(0, 1);
    QAbstractItemDelegate* Delegat = Dlg->grdBehandler->itemDelegateForColumn(1);
    ASSERT_NE(Delegat, nullptr);
    std::unique_ptr<QWidget> Editor(Delegat->createEditor(Dlg->grdBehandler->viewport(), {}, Zelle));
    auto* Box = qobject_cast<QComboBox*>(Editor.get());
    ASSERT_NE(Box, nullptr);
    EXPECT_TRUE(Box->isEditable());
    EXPECT_EQ(Box->maxVisibleItems(), 12);
    EXPECT_EQ(Box->count(), 2);
    Box->setCurrentText(QStringLiteral("Prof. Dr."));
    Delegat->setModelData(Box, Dlg->grdBehandler->model(), Zelle);
    EXPECT_EQ(Dlg->tblBehandler.FieldByName("Anrede").AsString(), QStringLiteral("Prof. Dr."));
    Dlg->tblBehandler.Cancel();
}

}  // namespace
