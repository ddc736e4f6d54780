#pragma once
// A catalogue session on tables built by the engine from the schema, with the
// catalogue module under it. The customer of the booking is set by the test.
#include "catalogue/KatalogSitzung.h"
#include "tests/programsupport/GzsDBFixture.h"

#include <QVariantMap>

class TestSitzung : public TKatalogSitzung {
public:
    using TKatalogSitzung::TKatalogSitzung;
    QString Kunde() const override { return TestKunde; }
    QString TestKunde = QStringLiteral("K1");
};

class KatalogTest : public GzsDBTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Module and session on the tables as filled so far; the session opened.
    TestSitzung& Starten();
    // Appends one row through a cursor of its own.
    static void Zeile(const QString& Database, const QString& Table, const QVariantMap& Values);
    static int Anzahl(const QString& Database, const QString& Table, const QString& Filter = QString());
    // The laboratory catalogue tables a laboratory folder holds.
    static QStringList LaborTabellen();

    std::unique_ptr<TestSitzung> S;
};
