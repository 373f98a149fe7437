#!/usr/bin/python3
"""Writes the small workbooks the workbook tests read (run once; the outputs are committed).

styled.xlsx: a customer sheet with what users keep in their workbooks beside the values
(styles, widths, heights, merged cells, a comment, data validation, conditional formats,
an image, a chart, a defined name) and a second sheet.
libreoffice.xlsx: the same workbook as LibreOffice Calc writes it (shared strings, cached
formula results), made when soffice is installed.
"""
import datetime
import io
import os
import shutil
import subprocess
import tempfile
import struct
import zlib

import openpyxl
from openpyxl.chart import BarChart, Reference
from openpyxl.comments import Comment
from openpyxl.drawing.image import Image
from openpyxl.formatting.rule import CellIsRule
from openpyxl.styles import Font, PatternFill
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.datavalidation import DataValidation

here = os.path.dirname(os.path.abspath(__file__))


def tiny_png():
    raw = b"\x00\xff\x00\x00"  # one red pixel
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


wb = openpyxl.Workbook()
ws = wb.active
ws.title = "客户"
ws.append(["微信", "姓", "名", None, "职位", "手机号", "生日", "VIP"])
ws.append(["wx_zhang", "张", "三", None, "经理", 1383838438, datetime.datetime(2024, 5, 6), True])
ws.append(["wx_li", "李", "四", None, "=not a formula", 0.1, datetime.datetime(1990, 1, 2, 3, 4, 5), False])
ws["E3"].data_type = "s"
ws.append(["wx_wang", "王", None, None, None, "=F2*2", None, "=F2>1"])
ws["A1"].font = Font(bold=True, color="FF0000")
ws["B2"].fill = PatternFill("solid", fgColor="FFFF00")
ws["F2"].number_format = "0"
ws.column_dimensions["A"].width = 30
ws.row_dimensions[2].height = 40
ws.merge_cells("I1:J2")
ws["I1"] = "合并"
ws["B2"].comment = Comment("老客户", "me")
dv = DataValidation(type="list", formula1='"是,否"', allow_blank=True)
ws.add_data_validation(dv)
dv.add("K2:K100")
ws.conditional_formatting.add("F2:F100", CellIsRule(operator="greaterThan", formula=["100"],
                                                    fill=PatternFill("solid", bgColor="00FF00")))
ws.add_image(Image(io.BytesIO(tiny_png())), "M2")
chart = BarChart()
chart.add_data(Reference(ws, min_col=6, min_row=1, max_row=3), titles_from_data=True)
ws.add_chart(chart, "M5")
wb.defined_names.append(DefinedName("客户名", attr_text="客户!$A$2:$A$3"))
other = wb.create_sheet("其他")
other["A1"] = "别动我"
other["B1"] = 42
wb.save(os.path.join(here, "styled.xlsx"))

if shutil.which("soffice"):
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(["soffice", "--headless", f"-env:UserInstallation=file://{tmp}/profile",
                        "--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", tmp,
                        os.path.join(here, "styled.xlsx")], check=True, capture_output=True)
        shutil.copy(os.path.join(tmp, "styled.xlsx"), os.path.join(here, "libreoffice.xlsx"))

# Hostile archives: each is a workbook in every other respect.
import zipfile

minimal = {
    "[Content_Types].xml": '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
    "_rels/.rels": '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                   'relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml": '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                       'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
                       '<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>',
    "xl/_rels/workbook.xml.rels": '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
                                  'relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/'
                                  'officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
                                  '</Relationships>',
}
sheet_open = '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
sheet_close = '</sheetData></worksheet>'


def write_zip(name, parts):
    with zipfile.ZipFile(os.path.join(here, name), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for part, text in parts.items():
            z.writestr(part, text)


# 50 MB of blanks in the sheet, deflated a thousandfold.
write_zip("bomb.xlsx", {**minimal, "xl/worksheets/sheet1.xml": sheet_open + " " * 50_000_000 + sheet_close})
write_zip("unsafe-name.xlsx", {**minimal, "xl/worksheets/sheet1.xml": sheet_open + sheet_close,
                               "../../outside.xml": "<x/>"})

# Two directory entries sharing one entry's data.
path = os.path.join(here, "overlap.xlsx")
write_zip("overlap.xlsx", {**minimal, "xl/worksheets/sheet1.xml": sheet_open + sheet_close})
data = bytearray(open(path, "rb").read())
eocd = data.rfind(b"PK\x05\x06")
count, cd_size, cd_offset = struct.unpack("<HII", data[eocd + 10:eocd + 20])
first = data[cd_offset:cd_offset + 46 + struct.unpack("<H", data[cd_offset + 28:cd_offset + 30])[0]]
extra = bytearray(first[:46]) + b"xl/sharedStrings.xml"
extra[28:30] = struct.pack("<H", len(b"xl/sharedStrings.xml"))
extra[30:34] = b"\0\0\0\0"
data[cd_offset + cd_size:cd_offset + cd_size] = extra
eocd += len(extra)
data[eocd + 8:eocd + 16] = struct.pack("<HHI", count + 1, count + 1, cd_size + len(extra))
open(path, "wb").write(data)
