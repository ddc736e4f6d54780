# Checks that the demonstration catalogue holds what the placement and
# costing rules need to be exercised; prints one line per gap, nothing when complete.
# Argument: the factory catalogue folder (NeueGzsDb).
import sqlite3, sys

folder = sys.argv[1]
gaps = []
need = gaps.append

def rows(table, query='select * from data'):
    c = sqlite3.connect(folder + '/' + table)
    for coll in ('QCI', 'QCS'):
        c.create_collation(coll, lambda a, b: (a > b) - (a < b))
    c.row_factory = sqlite3.Row
    return [dict(r) for r in c.execute(query)]

def covers(name, found, wanted):
    missing = sorted(set(wanted) - set(found), key=str)
    if missing:
        need('%s lacks %s' % (name, missing))

groups = {r['Counter']: r for r in rows('GZSGRUPPE.DB')}
symbols = {r['Counter']: r for r in rows('GZSJUMSYM.DB')}
jumbos = {r['Counter']: r for r in rows('GZSJUMBO.DB')}
lab = rows('GZSJUMZEIL.DB')
practice = rows('ZAGZSJUMZEIL.DB')
lines = lab + practice

covers('JeZKQAM', [l['JeZKQAM'] for l in lines], range(6))
covers('NotFlag', [l['NotFlag'] for l in lines], range(13))
covers('NotFlag of laboratory lines', [l['NotFlag'] for l in lab], (3, 4))
covers('NotFlag of practice lines', [l['NotFlag'] for l in practice], (3, 4))
relations = [l[f] for l in lines for g, f in (('NotGruppe', 'Flag'), ('NotGruppe1', 'Flag1'), ('NotGruppe2', 'Flag2'),
             ('NotGruppe3', 'Flag3'), ('AndNotGruppe', 'AndNotFlag'), ('AndGruppe', 'AndFlag')) if l[g] is not None]
covers('relation kinds', relations, range(8))
covers('FunAest', [l['FunAest'] for l in lines], range(11))
covers('MaxMengeAuf with MaxMenge', [l['MaxMengeAuf'] for l in lines if l['MaxMengeAuf'] == 0 or l['MaxMenge']], range(5))
covers('practice maxima', [l['MaxMengeAuf'] for l in practice if l['MaxMenge']], (3, 4))
covers('GZSGRNOT Flag x NotFlag', [(r['Flag'], r['NotFlag']) for r in rows('GZSGRNOT.DB')],
       [(f, n) for f in range(5) for n in (0, 1)])
covers('DrawAs', [s['DrawAs'] for s in symbols.values()], (0, 1, 2, 3, 4, 5, 100))

covers('groups', groups, (0, 2, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 18))
if groups[15]['Bezeichnung'] != 'Befund' or groups[6]['Bezeichnung'] != 'Ersatzzähne':
    need('groups 15 and 6 are not "Befund" and "Ersatzzähne"')
modellguss = [g for g, r in groups.items() if r['Bezeichnung'] == 'Modellguß']
if not any(s['Gruppe'] in modellguss and s['Bezeichnung'] == 'Gaumenpl. Metall' for s in symbols.values()):
    need('no symbol "Gaumenpl. Metall" in a group "Modellguß"')
if not any(s['Gruppe'] == 15 and s['Bezeichnung'] == 'Fehlend' for s in symbols.values()):
    need('no symbol "Fehlend" in group 15')
covers('abutment groups', [r['Gruppe'] for r in rows('GZSSPANNE.DB')], (0, 12, 16))
if any(g['ImportWahlJeZahn'] for g in groups.values()) is False:
    need('no group with ImportWahlJeZahn 1')

covers('symbols', symbols, (-1, -2, -4, -7, 1, 36, 78, 79, 80, 1043, 39, 1065))
if 37 in symbols or 38 in symbols:
    need('retired symbols 37 and 38 are still in the catalogue')
if symbols[1]['Prio'] != 0 or symbols[1]['Primaerteil']:
    need('symbol 1 is not priority 0 without primary part')
if jumbos.get(96, {}).get('JumSym') != 39 or jumbos.get(661, {}).get('JumSym') != 1065:
    need('jumbos 96 and 661 do not belong to symbols 39 and 1065')
findings = [s['PlanungExport'] for s in symbols.values() if s['Gruppe'] == 15]
covers('findings codes', findings, ['f', 'x', 'ww', 'kw', 'pw', 'b', 'k', 'bw', 'e', 'ew', 't', 'tw', 'r', 'rw', ')(',
                                    'i', 'ix', 'sw', 'a', 'NORV'])
covers('symbol codes', [s['Planung'] for s in symbols.values()], ('FRAM', '_'))
covers('jumbo codes', [j['Planung'] for j in jumbos.values()], ('_', 'BW', 'KW'))
covers('Primaerteil', [s['Primaerteil'] for s in symbols.values()], (0, 1))
prios = [s['Prio'] for s in symbols.values()]
if not (0 in prios and any(0 < p <= 100 for p in prios) and any(p > 100 for p in prios)):
    need('priorities 0, ordinary and above 100')
if not any(s['DefektSymbol'] and s['Defekt'] for s in symbols.values()):
    need('no symbol with a defect')
texts = {r['Counter'] for r in rows('GZSTEXTE.DB')}
if not any(s['TextVerweis'] in texts for s in symbols.values()):
    need('no symbol refers to a text')

for j in jumbos.values():
    if j['JumSym'] not in symbols:
        need('jumbo %d names the missing symbol %d' % (j['Counter'], j['JumSym']))
for s in symbols.values():
    if s['Gruppe'] not in groups:
        need('symbol %d names the missing group %d' % (s['Counter'], s['Gruppe']))
for table, source in (('ARTIKEL.DB', lab), ('ZAARTIKEL.DB', practice)):
    articles = {(a['Liste'], a['Nummer']) for a in rows(table)}
    for l in source:
        if (l['Liste'], l['Nummer']) not in articles:
            need('line %d names the missing article %s/%s' % (l['Counter'], l['Liste'], l['Nummer']))
        if l['Jumbo'] not in jumbos:
            need('line %d names the missing jumbo %d' % (l['Counter'], l['Jumbo']))

covers('cost bearers of lines', [l['KoTr'] for l in lab], (1, 2))
covers('telescope keys', [l['Teleskop'] for l in lines if jumbos[l['Jumbo']]['TeleskopFlag']], (0, 1))
if not any(l['Anzahl'] < 0 for l in lines) or not any(0 < l['Anzahl'] < 0.1 for l in lines):
    need('no deduction or no quantity below 0.1')
if not any(l['Preis'] is not None for l in lab):
    need('no price group override')
if not any(l['Faktor'] for l in practice) or not any(l['Kostentraeger'] >= 2 and not l['Faktor'] for l in practice):
    need('practice lines with and without their own factor')
private_only = [j for j in jumbos if {l['KoTr'] for l in lab if l['Jumbo'] == j} == {2}]
if not private_only:
    need('no jumbo with private lines only')
hidden = rows('GZSAUSBLEND.DB') + rows('ZAGZSAUSBLEND.DB')
covers('hidden rows (Datei)', [h['Datei'] for h in hidden], (1, 3, 4, 5))
covers('hidden for all and for one', [h['Kunde'] is None for h in hidden if h['Datei'] in (1, 3)], (True, False))
if len(rows('GZSARTNOT.DB')) != 1 or len(rows('ZAGZSARTNOT.DB')) != 1:
    need('one article exclusion each')
covers('jumbo references (Bereich)', [r['Bereich'] for r in rows('GZSJUMBOREF.DB')], (1, 2, 3))
if not any(j['KdNum'] for j in jumbos.values()) or not any(j['RVNR'] for j in jumbos.values()):
    need('no customer jumbo or no jumbo with RVNR')

# Standard care: every code the rules place has a translation to an existing
# jumbo, but "OD" (left out for the choice dialog); "KM" has two rows.
placed = ['EP', 'MP', 'MG', 'MOK', 'MUK', 'MBOK', 'MBUK', 'T', 'TV', 'WK', 'E', 'ET', 'EOB', 'H1M', 'H1D', 'H2M',
          'H2D', 'H1MP', 'H1DP', 'H2MP', 'H2DP', 'KM', 'K', 'BM', 'B', 'OM', 'SV', 'S', 'PK', 'STK', 'STG']
translations = [t for t in rows('GZSTRANSLATE.DB') if t['AufPlanung'] == 1]
for code in placed:
    found = [t for t in translations if t['Export'] == '_' + code and t['JumboCounterRef'] in jumbos]
    if not found:
        need('no translation for "%s"' % code)
if [t for t in translations if t['Export'] == '_OD']:
    need('"OD" is translated')
if len([t for t in translations if t['Export'] == '_KM']) != 2:
    need('"KM" has not two translations')
covers('fixed-subsidy classes', [r['Nummer'] for r in rows('GZSRV.DB')],
       ['1.%d' % i for i in range(1, 6)] + ['2.%d' % i for i in range(1, 8)] + ['3.1', '3.2'] +
       ['4.%d' % i for i in range(1, 9)] + ['5.%d' % i for i in range(1, 5)] + ['7.1'])
ocz = rows('GZSOCZ.DB')
covers('AllowedOn', [r['AllowedOn'] for r in ocz], range(10))
covers('ValidFor', [r['ValidFor'] for r in ocz], range(7))
covers('ValidPlan', [r['ValidPlan'] for r in ocz], range(3))
matgru = rows('GZSMATGRU.DB')
covers('MengeJe', [r['MengeJe'] > 0 for r in matgru], (False, True))
if len(matgru) != 4:
    need('not four material groups')
# MatGruppe is the group's kind, which the editor names (0 "Edelmetall" to
# 3 "Abform") and from which its article search takes its filter; it is not
# the group's number.
covers('material group kinds', [r['MatGruppe'] for r in matgru], (0, 1))
odd = sorted(r['Counter'] for r in matgru if r['MatGruppe'] not in range(4))
if odd:
    need('material groups of no kind: %s' % odd)
terms = [r['Laufzeit'] for r in rows('GZSKREDIT.DB')]
if not any(t > 100 for t in terms):
    need('no subsidised instalment term')
print('\n'.join(gaps))
