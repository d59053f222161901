// A second workstation that adds receipt lines and removes them again while another reads a
// summary of them page by page, one step each time it reads "step" on its input (it answers "ok"):
//   lines_peer <file>
// The steps take turns. One adds lines: for lines spread over the table, a line of a new group
// (the line's name, its description followed by " átmeneti") and a line of the line's own group,
// and a line of a new group with no name. The next removes them. The lines it adds have negative
// quantities, which the readers' lines never have; the lines there were at its start are never
// touched.
#include "Database.h"
#include "Recordset.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

using namespace engine;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() < 2) return 2;
    try {
        auto db = Database::open(app.arguments().at(1));
        std::vector<std::pair<Value, Value>> lines;
        auto rs = db->openRecordset("select ELADONEV, MEGNEVEZES from BEVET", {}, OpenMode::Snapshot);
        for (; !rs->eof(); rs->moveNext()) lines.push_back({rs->value(0), rs->value(1)});
        if (lines.empty()) return 3;
        const int picks = 24;
        std::string command;
        for (int step = 0; std::getline(std::cin, command); ++step) {
            if (command != "step") return 2;
            const Value mark(double(-1 - step / 2));
            db->transaction([&] {
                if (step % 2 == 1) {
                    db->execute("delete from BEVET where MENNYISEG = ?", {mark});
                    return;
                }
                const auto add = [&](const Value& name, const Value& description) {
                    db->execute("insert into BEVET (ELADONEV, MEGNEVEZES, MENNYISEG) values (?, ?, ?)", {name, description, mark});
                };
                for (int i = 0; i < picks; ++i) {
                    const auto& [name, description] = lines[(size_t(step) * 7 + size_t(i) * lines.size() / picks) % lines.size()];
                    add(name, description.isNull() ? description : Value(description.asText() + QStringLiteral(" átmeneti")));
                    add(name, description);
                }
                add(Value::null(), Value(QStringLiteral("átmeneti %1").arg(step)));
            });
            std::printf("ok\n");
            std::fflush(stdout);
        }
    } catch (const DbError& e) {
        std::printf("FAILED %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
