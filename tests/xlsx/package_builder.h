#pragma once
// Small workbooks written from XML text, for tests that need a particular sheet.

#include "xlsx/detail/zip_package.h"

#include <string>
#include <utility>
#include <vector>

namespace testing_xlsx {

inline const char *kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

struct Parts {
    std::string sheetData;     // the content of <sheetData>
    std::string sheetHead;     // what comes before <sheetData> inside <worksheet>
    std::string sheetTail;     // what follows </sheetData>
    std::string sharedStrings; // <si> items; no part when empty
    std::string styles;        // content of <styleSheet>; no part when empty
    std::string workbookPr;    // attributes of <workbookPr>
    std::vector<std::pair<std::string, std::string>> extra; // further parts
};

inline std::string sheetXml(const Parts &p)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"") + kMain +
           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
           p.sheetHead + "<sheetData>" + p.sheetData + "</sheetData>" + p.sheetTail +
           "</worksheet>";
}

inline std::string buildWorkbook(const Parts &p)
{
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    std::vector<std::pair<std::string, std::string>> parts = {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/"
         "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/calcChain.xml\" "
         "ContentType=\"application/"
         "vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>"
         "</Types>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             rel +
             "officeDocument\" Target=\"xl/workbook.xml\"/>"
             "</Relationships>"},
        {"xl/workbook.xml",
         std::string("<workbook xmlns=\"") + kMain +
             "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<workbookPr " +
             p.workbookPr +
             "/><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/worksheets/sheet1.xml", sheetXml(p)},
    };
    if (!p.sharedStrings.empty()) {
        rels += "<Relationship Id=\"rId2\" Type=\"" + rel +
                "sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts.push_back({"xl/sharedStrings.xml", std::string("<sst xmlns=\"") + kMain + "\">" +
                                                     p.sharedStrings + "</sst>"});
    }
    if (!p.styles.empty()) {
        rels += "<Relationship Id=\"rId3\" Type=\"" + rel + "styles\" Target=\"styles.xml\"/>";
        parts.push_back({"xl/styles.xml", std::string("<styleSheet xmlns=\"") + kMain + "\">" +
                                              p.styles + "</styleSheet>"});
    }
    for (const auto &part : p.extra) {
        if (part.first == "xl/calcChain.xml")
            rels += "<Relationship Id=\"rId4\" Type=\"" + rel +
                    "calcChain\" Target=\"calcChain.xml\"/>";
        parts.push_back(part);
    }
    parts.push_back({"xl/_rels/workbook.xml.rels", rels + "</Relationships>"});
    return xlsx::buildPackage(parts);
}

} // namespace testing_xlsx
