#!/usr/bin/env python3
"""Screenshots of both windows beside a stand-in QQ window, at each display scale, with a
light and a dark system palette, Chinese and mixed text. Run inside an X session:

    tests/support/x-session.sh /usr/bin/python3 tools/screenshots.py build OUT_DIR [DPI...]

Needs xdotool, xrdb, python3-openpyxl and python3-pil. Writes OUT_DIR/<dpi>-<theme>-*.png."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import openpyxl
from PIL import ImageGrab

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

ROWS = [
    ["微信", "姓名", "职位", "手机号", "地址", "备注"],
    ["张三", "张三 Zhang San", "采购经理 (Purchasing)", "13800000000",
     "上海市浦东新区张江高科技园区碧波路 690 号 3 号楼 502 室",
     "Prefers WeChat over email; 每周三下午回访，报价单请用 PDF 发送。"],
]
PHRASES = ["您好![姓名],我是您的客户经理。", "Hello [姓名], your order has shipped today.",
           "明天上午 10:00 meeting, OK?", "收到，谢谢！"]

# A dark palette as a KDE desktop hands it to Qt programs.
KDEGLOBALS_DARK = """[General]
ColorScheme=BreezeDark
[Colors:Window]
BackgroundNormal=35,38,41
ForegroundNormal=239,240,241
[Colors:View]
BackgroundNormal=27,30,32
ForegroundNormal=239,240,241
[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241
[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=239,240,241
[Colors:Tooltip]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241
"""


def run(*args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw).stdout


def find_window(title, limit=15):
    deadline = time.time() + limit
    while time.time() < deadline:
        out = subprocess.run(["xdotool", "search", "--name", "^%s$" % title],
                             capture_output=True, text=True).stdout.split()
        if out:
            return out[0]
        time.sleep(0.2)
    raise RuntimeError("no window titled " + title)


def geometry(window):
    values = {}
    for line in run("xdotool", "getwindowgeometry", "--shell", window).splitlines():
        key, _, value = line.partition("=")
        values[key] = int(value) if value.lstrip("-").isdigit() else value
    return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]


def click(x, y, button=1):
    run("xdotool", "mousemove", str(x), str(y), "click", str(button))


def prepare(work):
    os.makedirs(os.path.join(work, "datas"))
    shutil.copytree(os.path.join(REPO, "resources", "qss"), os.path.join(work, "qss"))
    shutil.copy(os.path.join(REPO, "resources", "logo.ico"), work)
    book = openpyxl.Workbook()
    for row in ROWS:
        book.active.append(row)
    book.save(os.path.join(work, "datas", "客户信息.xlsx"))
    with open(os.path.join(work, "datas", "快捷语.txt"), "wb") as f:
        f.write("\r\n".join(PHRASES).encode("utf-8"))


def shoot(build, out, dpi, theme):
    scale = dpi / 96
    run("xrdb", "-load", "-", input="Xft.dpi:\t%d\n" % dpi)
    work = tempfile.mkdtemp()
    env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
               LC_ALL="C.UTF-8", CN_OCR_ENGINE="local")
    if theme == "dark":
        os.makedirs(env["XDG_CONFIG_HOME"])
        with open(os.path.join(env["XDG_CONFIG_HOME"], "kdeglobals"), "w") as f:
            f.write(KDEGLOBALS_DARK)
        env.update(XDG_CURRENT_DESKTOP="KDE", KDE_SESSION_VERSION="5", KDE_FULL_SESSION="true")
    prepare(work)
    program = subprocess.Popen([os.path.join(build, "customer-notes")], cwd=work, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    chat = None
    try:
        sidebar = find_window("客户备注")
        time.sleep(1.5)
        # Out of its parking place at the screen's right edge, where no chat window docks it.
        run("xdotool", "windowmove", "--sync", sidebar, "700", "40")
        time.sleep(0.5)
        # A remark over the sidebar: saving before any contact was shown.
        x, y, w, h = geometry(sidebar)
        click(x + w // 2, y + h - int(48 * scale))
        time.sleep(0.5)
        ImageGrab.grab(bbox=(x - 2, y - 40, x + w + 2, y + h + 4)).save(
            os.path.join(out, "%d-%s-remark.png" % (dpi, theme)))
        chat = subprocess.Popen([os.path.join(build, "fake_chat"), "--window-title", "张三等3人",
                                 "--wm-class", "QQ,TXGuiFoundation",
                                 "--rect", "40,40,%d,%d" % (480 * scale, 560 * scale)],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, text=True)
        chat.stdout.readline()  # "ready <id>"
        chat.stdin.write("activate\n")
        chat.stdin.flush()
        time.sleep(1.5)
        x, y, w, h = geometry(sidebar)
        click(x + w // 2, y + h - int(15 * scale))
        phrases = find_window("快捷语句")
        time.sleep(1.5)
        px, py, pw, ph = geometry(phrases)
        ImageGrab.grab(bbox=(min(x, px) - 2, min(y, py) - 40, max(x + w, px + pw) + 2,
                             max(y + h, py + ph) + 4)).save(
            os.path.join(out, "%d-%s-windows.png" % (dpi, theme)))
        # 识别设置 from the sidebar's context menu (its first entry).
        run("xdotool", "windowactivate", "--sync", sidebar)
        click(x + w // 2, y + 20, button=3)
        time.sleep(0.5)
        click(x + w // 2 + int(20 * scale), y + 20 + int(12 * scale))
        dialog = find_window("识别设置", limit=5)
        time.sleep(1)
        dx, dy, dw, dh = geometry(dialog)
        ImageGrab.grab(bbox=(dx - 2, dy - 40, dx + dw + 2, dy + dh + 4)).save(
            os.path.join(out, "%d-%s-settings.png" % (dpi, theme)))
    finally:
        for process in (program, chat):
            if process:
                process.kill()
                process.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    build, out = os.path.abspath(sys.argv[1]), sys.argv[2]
    dpis = [int(d) for d in sys.argv[3:]] or [96, 120, 144, 192]
    os.makedirs(out, exist_ok=True)
    for dpi in dpis:
        for theme in ("light", "dark"):
            try:
                shoot(build, out, dpi, theme)
            except Exception as error:  # one failed shot must not stop the others
                print("%d %s: %s" % (dpi, theme, error), file=sys.stderr)


if __name__ == "__main__":
    main()
