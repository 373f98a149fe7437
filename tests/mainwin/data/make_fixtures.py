#!/usr/bin/python3
# Writes the customer workbooks the main window tests open (run with Debian's python3-openpyxl;
# the results are committed beside this script).
import datetime

import openpyxl

LABELS = ["微信", "姓", "名", "职位", "电话"]
CONTACTS = [
    ["张三", "张", "三", "主任", "13800000000"],  # row 2
    [12345, "数", "字", "会计", None],  # row 3: a number in the name column
    ["重名", "上", "行", "经理", None],  # row 4
    ["李四", "李", "四", "员工", None],  # row 5
    ["重名", "下", "行", "助理", None],  # row 6
    ["王五", "王", "五", "主任", 1383838438],  # row 7
]


def save(rows, path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "客户"
    for row in rows:
        sheet.append(row)
    book.save(path)


save([LABELS] + CONTACTS, "contacts.xlsx")
save([["标签%d" % i for i in range(1, 31)], ["赵六"]], "thirty_labels.xlsx")
# Cells of every kind a spreadsheet application writes, and an empty one between them.
save(
    [
        ["微信", "职位", "电话", "备注", "评分", "生日", "会员"],
        ["张三", "主任", 1383838438, None, 4.5, datetime.datetime(1990, 5, 6), True],
    ],
    "typed_cells.xlsx",
)
