#!/usr/bin/env python3
"""End-to-end run of the theme browser as a user meets it.

Starts a virtual X server, the demo store and aria2 (all on loopback), starts the program
against them, clicks through the start window and the detail window with xdotool, and checks
what the store was asked for, what the clipboard holds and what aria2 received. Screenshots and
logs go to the artifacts folder. Every process started here is stopped again, also on failure.
"""

import argparse
import json
import os
import re
import secrets
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

START_TITLE = "Quorvane  ByBrenmoor网络"
DETAIL_TITLE = "主题详情："
START_SIZE = (709, 627)

# Window-relative rectangles (left, top, width, height) of the controls the test uses.
POPULAR_LISTING = (563, 328, 80, 72)
NEXT_SHEET = (627, 464, 72, 32)
PAGE_BOX = (563, 544, 24, 24)
JUMP = (611, 539, 72, 32)
CARD_PICTURE_1 = (11, 34, 224, 288)
DOWNLOAD = (625, 586, 72, 32)
# The kit's title-bar close button: 28 by 22 at top 4, its right edge 6 pixels inside the window.
def close_button(window_width):
    return (window_width - 6 - 28, 4, 28, 22)


class Failure(Exception):
    pass


# Loopback only, whatever proxy the environment names.
_http = urllib.request.build_opener(urllib.request.ProxyHandler({}))


def http_get(url, timeout=5):
    with _http.open(url, timeout=timeout) as reply:
        return reply.read()


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def child_environment(**extra):
    env = {k: v for k, v in os.environ.items()
           if k.lower() not in ("http_proxy", "https_proxy", "all_proxy", "ftp_proxy", "no_proxy")}
    env["no_proxy"] = env["NO_PROXY"] = "127.0.0.1,localhost"
    env.update({k: str(v) for k, v in extra.items()})
    return env


class Processes:
    """The processes of this run, each in its own process group, stopped in reverse order."""

    def __init__(self):
        self.started = []  # (name, Popen)

    def start(self, name, argv, env, log_path, **kwargs):
        log = open(log_path, "wb")
        try:
            proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                    stderr=subprocess.STDOUT, start_new_session=True, **kwargs)
        finally:
            log.close()
        self.started.append((name, proc))
        return proc

    def stop_all(self):
        for name, proc in reversed(self.started):
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    try:
                        os.killpg(proc.pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                    proc.wait(timeout=5)
        self.started.clear()


class Run:
    def __init__(self, args):
        self.args = args
        self.procs = Processes()
        self.watched = []  # (name, Popen, log path) that must keep running while we wait
        self.work = tempfile.mkdtemp(prefix="theme-e2e.")
        self.artifacts = os.path.abspath(args.artifacts)
        os.makedirs(self.artifacts, exist_ok=True)
        for name in os.listdir(self.artifacts):
            if name.endswith((".png", ".log")):
                os.remove(os.path.join(self.artifacts, name))
        self.display = None
        self.program = None

    # ---- waiting -------------------------------------------------------------------------

    def check_alive(self):
        for name, proc, log_path in self.watched:
            code = proc.poll()
            if code is not None:
                raise Failure(f"{name} ended unexpectedly (exit status {code}); "
                              f"last output:\n{tail(log_path)}")

    def wait_for(self, what, condition, timeout=20.0):
        deadline = time.monotonic() + timeout
        while True:
            self.check_alive()
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure(f"timed out after {timeout:g} s waiting for {what}")
            time.sleep(0.03)

    # ---- X ---------------------------------------------------------------------------------

    def start_x(self):
        xvfb = shutil.which("Xvfb")
        if not xvfb:
            raise Failure("no X server: the Xvfb binary is not installed (scripts/setup.sh installs it)")
        for tool in ("xdotool", "xclip", "import", "aria2c"):
            if not shutil.which(tool):
                raise Failure(f"{tool} is not installed (scripts/setup.sh installs it)")
        read_end, write_end = os.pipe()
        log = os.path.join(self.artifacts, "xvfb.log")
        proc = self.procs.start("Xvfb", [xvfb, "-displayfd", str(write_end), "-screen", "0",
                                         "1280x1024x24", "-nolisten", "tcp", "-noreset"],
                                child_environment(), log, pass_fds=(write_end,))
        os.close(write_end)
        self.watched.append(("Xvfb", proc, log))
        text = b""
        deadline = time.monotonic() + 15
        try:
            while not text.endswith(b"\n"):
                self.check_alive()
                if time.monotonic() > deadline:
                    raise Failure("Xvfb did not report its display number within 15 s")
                ready, _, _ = select.select([read_end], [], [], 0.1)
                if ready:
                    chunk = os.read(read_end, 64)
                    if not chunk:
                        break
                    text += chunk
        finally:
            os.close(read_end)
        if not text.strip().isdigit():
            raise Failure(f"Xvfb gave no display number; its output:\n{tail(log)}")
        self.display = ":" + text.strip().decode()

    def x_env(self):
        return child_environment(DISPLAY=self.display)

    def x(self, *argv, timeout=10, check=True):
        try:
            done = subprocess.run(list(argv), env=self.x_env(), capture_output=True,
                                  timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{' '.join(argv)} did not return within {timeout} s")
        if check and done.returncode != 0:
            raise Failure(f"{' '.join(argv)} failed ({done.returncode}): "
                          f"{done.stderr.decode(errors='replace').strip()}")
        return done

    def visible_windows(self, title):
        """Visible windows of the program whose title is exactly `title`."""
        pattern = "^" + title + "$"  # our titles hold no pattern characters
        found = self.x("xdotool", "search", "--onlyvisible", "--name", pattern, check=False)
        ids = found.stdout.decode().split()
        result = []
        for wid in ids:
            name = self.x("xdotool", "getwindowname", wid, check=False)
            if name.returncode == 0 and name.stdout.decode().rstrip("\n") == title:
                result.append(wid)
        return result

    def geometry(self, wid):
        out = self.x("xdotool", "getwindowgeometry", "--shell", wid, check=False)
        if out.returncode != 0:
            return None
        values = dict(line.split("=", 1) for line in out.stdout.decode().split() if "=" in line)
        try:
            return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        except (KeyError, ValueError):
            return None

    def window_at_size(self, title, size):
        """(id, geometry) of the one visible window with this title once it has this size."""
        windows = self.visible_windows(title)
        if len(windows) != 1:
            return None
        geometry = self.geometry(windows[0])
        if geometry is None or geometry[2:] != size:
            return None
        return windows[0], geometry

    def move_pointer(self, x, y):
        # "mousemove --sync" waits for a motion, which never comes when the pointer is there.
        here = self.x("xdotool", "getmouselocation", "--shell").stdout.decode().split()
        if f"X={x}" in here and f"Y={y}" in here:
            return
        self.x("xdotool", "mousemove", "--sync", str(x), str(y))

    def click(self, geometry, rect, what):
        x = geometry[0] + rect[0] + rect[2] // 2
        y = geometry[1] + rect[1] + rect[3] // 2
        self.move_pointer(x, y)
        self.x("xdotool", "click", "1")
        print(f"  clicked {what} at window ({x - geometry[0]}, {y - geometry[1]})")

    def screenshot(self, name, geometry):
        path = os.path.join(self.artifacts, name)
        x, y, w, h = geometry
        self.x("import", "-display", self.display, "-window", "root",
               "-crop", f"{w}x{h}+{x}+{y}", "+repage", path, timeout=20)

    def pixels(self, geometry):
        x, y, w, h = geometry
        out = self.x("import", "-display", self.display, "-window", "root", "-crop",
                     f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8", "rgb:-", timeout=20)
        return out.stdout

    def wait_drawn_and_still(self, what, geometry):
        """Waits until the window shows something and two captures in a row are equal: the
        show animation has ended and the window has taken its first look."""
        previous = [None]

        def still():
            now = self.pixels(geometry)
            same = now == previous[0] and now.strip(b"\0") != b""
            previous[0] = now
            return same
        self.wait_for(what, still)

    def clipboard(self):
        out = self.x("xclip", "-o", "-selection", "clipboard", timeout=5, check=False)
        return out.stdout.decode(errors="replace") if out.returncode == 0 else None

    # ---- the store ------------------------------------------------------------------------

    def start_store(self):
        self.store_port = free_port()
        self.store_url = f"http://127.0.0.1:{self.store_port}"
        self.store_log = os.path.join(self.artifacts, "demo-store.log")
        proc = self.procs.start("demo-store", [self.args.store, "--port", str(self.store_port),
                                               "--verbose"], child_environment(), self.store_log)
        self.watched.append(("demo-store", proc, self.store_log))
        self.wait_for("the demo store to serve", lambda: "demo-store: serving" in read(self.store_log),
                      timeout=15)

    def requests(self):
        """Targets the store has been asked for, in order (one logged line per request)."""
        result = []
        for line in read(self.store_log).splitlines():
            parts = line.split(" ")
            if len(parts) == 4 and parts[0] == "GET" and parts[2].isdigit():
                result.append((parts[1], int(parts[2]), int(parts[3])))
        return result

    def targets_since(self, mark):
        return [target for target, _, _ in self.requests()[mark:]]

    def path_of(self, address):
        if not address.startswith(self.store_url + "/"):
            raise Failure(f"the store served an address of another site: {address}")
        return address[len(self.store_url):]

    def listing_rows(self, page_html):
        """(detail link, thumbnail path) of each theme of a served listing page, in page order."""
        rows = []
        for item in re.findall(r'<li class="item">(.*?)</li>', page_html, re.S):
            link = re.search(r'<a href="(/theme/[^"]+)"', item)
            thumb = re.search(r'data-original="([^"]+)"', item)
            if link and thumb:
                rows.append((link.group(1), self.path_of(thumb.group(1))))
        return rows

    def detail_previews(self, page_html):
        """Paths of the preview pictures the detail page names: the first five plain previews
        and the first six lazily loaded ones, from its first bare preview block."""
        block = re.search(r"<div>(.*?)<div>", page_html, re.S)
        if not block:
            raise Failure("the served detail page has no preview block")
        plain = re.findall(r'<img src="(.*?)" alt="" />\r', block.group(1), re.S)[:5]
        lazy = re.findall(r'" data-src="(.*?)" alt="" />', block.group(1), re.S)[:6]
        return [self.path_of(a) for a in plain + lazy]

    # ---- aria2 ----------------------------------------------------------------------------

    def start_aria2(self):
        self.rpc_port = free_port()
        self.secret = secrets.token_hex(16)
        self.config_home = os.path.join(self.work, "config")
        self.downloads = os.path.join(self.work, "downloads")
        os.makedirs(os.path.join(self.config_home, "aria2"))
        os.makedirs(self.downloads)
        conf = os.path.join(self.config_home, "aria2", "aria2.conf")
        fd = os.open(conf, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        with os.fdopen(fd, "w") as f:
            f.write(f"rpc-listen-port={self.rpc_port}\nrpc-secret={self.secret}\n")
        log = os.path.join(self.artifacts, "aria2.log")
        proc = self.procs.start("aria2c", [
            "aria2c", f"--conf-path={conf}", "--enable-rpc", "--rpc-listen-all=false",
            f"--dir={self.downloads}", "--quiet=true", f"--stop-with-process={os.getpid()}"],
            child_environment(XDG_CONFIG_HOME=self.config_home), log)
        self.watched.append(("aria2c", proc, log))
        self.wait_for("aria2 to answer aria2.getVersion", lambda: self.rpc_or_none("aria2.getVersion"),
                      timeout=15)

    def rpc(self, method, *params):
        body = json.dumps({"jsonrpc": "2.0", "id": "e2e", "method": method,
                           "params": [f"token:{self.secret}", *params]}).encode()
        request = urllib.request.Request(f"http://127.0.0.1:{self.rpc_port}/jsonrpc", data=body,
                                         headers={"Content-Type": "application/json"})
        with _http.open(request, timeout=5) as reply:
            answer = json.loads(reply.read())
        if "error" in answer:
            raise Failure(f"aria2 refused {method}: {answer['error']}")
        return answer["result"]

    def rpc_or_none(self, method, *params):
        try:
            return self.rpc(method, *params)
        except (OSError, ValueError):
            return None

    TASK_KEYS = ["gid", "status", "files", "totalLength", "completedLength", "errorMessage"]

    def aria2_tasks(self):
        """Every task aria2 holds, each once. A task moves from the waiting to the active to the
        stopped list while the three are read one after the other: read in that order, it is
        seen at least once and maybe twice, and its latest reading is kept."""
        tasks = {}
        for task in (self.rpc("aria2.tellWaiting", 0, 100, self.TASK_KEYS)
                     + self.rpc("aria2.tellActive", self.TASK_KEYS)
                     + self.rpc("aria2.tellStopped", 0, 100, self.TASK_KEYS)):
            tasks[task["gid"]] = task
        return list(tasks.values())

    # ---- the program ----------------------------------------------------------------------

    def start_program(self):
        runtime_dir = os.path.join(self.work, "runtime")
        os.mkdir(runtime_dir, 0o700)
        log = os.path.join(self.artifacts, "theme-browser.log")
        # A home of the run's own: the program reads ~/.aria2/aria2.conf first, as aria2 does.
        home = os.path.join(self.work, "home")
        os.mkdir(home)
        env = child_environment(DISPLAY=self.display, HOME=home,
                                XDG_CONFIG_HOME=self.config_home,
                                XDG_RUNTIME_DIR=runtime_dir, QT_QPA_PLATFORM="xcb",
                                THEME_BROWSER_E2E_STORE=self.store_url)
        self.program = self.procs.start("theme-browser-e2e", [self.args.program], env, log)
        self.program_log = log
        self.watched.append(("the program", self.program, log))

    # ---- the scenario ---------------------------------------------------------------------

    def scenario(self):
        self.start_x()
        self.start_store()
        self.start_aria2()

        # The pages the test compares against, read before the program starts so that every
        # later line of the store's log is the program's.
        hot1 = self.listing_rows(http_get(self.store_url + "/compound?page=1&sort=Hot").decode())
        hot7 = self.listing_rows(http_get(self.store_url + "/compound?page=7&sort=Hot").decode())
        if len(hot1) < 10 or len(hot7) < 5:
            raise Failure("the demo store's listing pages have fewer themes than the test needs")
        detail_link = hot7[0][0]
        detail_html = http_get(self.store_url + detail_link).decode()
        previews = self.detail_previews(detail_html)
        theme_id = re.fullmatch(r"/theme/(\d+)\.html", detail_link).group(1)
        download_address = f"{self.store_url}/download/{theme_id}.zip"
        self.wait_for("the store to log the test's own reads", lambda: len(self.requests()) == 3)
        mark = len(self.requests())

        self.start_program()
        print("start window")
        wid, start = self.wait_for("the start window, visible at 709 by 627",
                                   lambda: self.window_at_size(START_TITLE, START_SIZE))
        # A user clicks what is on screen: first the window's finished look.
        self.move_pointer(1270, 1010)
        self.wait_drawn_and_still("the start window to be drawn and still", start)
        self.screenshot("01-start.png", start)
        if self.targets_since(mark):
            raise Failure(f"the program asked the store for {self.targets_since(mark)} "
                          "before any listing was chosen")

        print("most popular listing")
        self.click(start, POPULAR_LISTING, "the most popular listing button")
        self.expect_requests("the most popular listing and the thumbnails of rows 0 to 4", mark,
                             ["/compound?page=1&sort=Hot"], [t for _, t in hot1[0:5]])
        mark = len(self.requests())

        print("next sheet")
        self.screenshot("02-popular-page-1.png", start)
        self.click(start, NEXT_SHEET, "the next-sheet button")
        self.expect_requests("the thumbnails of rows 5 to 9", mark, [], [t for _, t in hot1[5:10]])
        mark = len(self.requests())

        print("jump to page 7")
        self.screenshot("03-popular-page-1-sheet-2.png", start)
        self.click(start, PAGE_BOX, "the page box")
        self.x("xdotool", "key", "--clearmodifiers", "ctrl+a")
        self.x("xdotool", "type", "--delay", "30", "7")
        self.click(start, JUMP, "the jump button")
        self.expect_requests("page 7 of the most popular listing and its first thumbnails", mark,
                             ["/compound?page=7&sort=Hot"], [t for _, t in hot7[0:5]])
        mark = len(self.requests())

        print("open the first card")
        self.screenshot("04-popular-page-7.png", start)
        self.click(start, CARD_PICTURE_1, "the picture of card 1")
        detail_wid, detail = self.wait_for(
            "the detail window, loaded (title \"主题详情：\")",
            lambda: self.window_at_size(DETAIL_TITLE, START_SIZE), timeout=30)
        if detail[:2] != start[:2]:
            raise Failure(f"the detail window opened at {detail[:2]}, not where the start window "
                          f"was ({start[:2]})")
        if self.visible_windows(START_TITLE):
            raise Failure("the start window is still visible while the detail window is open")
        self.check_detail_requests(mark, detail_link, previews)
        self.wait_for(f"the clipboard to hold {download_address}",
                      lambda: self.clipboard() == download_address, timeout=10)
        # The clipboard is filled just before the load's last step, which gives the window
        # its title back (it carries the loading title until then) and enables it.
        self.wait_for("the detail window's title after the load",
                      lambda: self.visible_windows(DETAIL_TITLE) == [detail_wid])
        self.wait_drawn_and_still("the detail window to be drawn and still", detail)
        mark = len(self.requests())
        self.screenshot("05-detail.png", detail)

        print("download")
        self.click(detail, DOWNLOAD, "the download button")
        self.check_download(download_address, f"/download/{theme_id}.zip", mark)
        self.screenshot("06-detail-after-download.png", detail)

        print("close the detail window")
        self.click(detail, close_button(detail[2]), "the detail window's close button")
        _, back = self.wait_for("the start window to be back",
                                lambda: self.window_at_size(START_TITLE, START_SIZE))
        if back[:2] != start[:2]:
            raise Failure(f"the start window came back at {back[:2]}, not at {start[:2]}")
        self.wait_for("the detail window to be gone", lambda: not self.visible_windows(DETAIL_TITLE))
        self.screenshot("07-start-again.png", back)

        print("close the start window")
        self.watched = [w for w in self.watched if w[1] is not self.program]
        self.click(back, close_button(back[2]), "the start window's close button")
        try:
            code = self.program.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end within 15 s of closing the start window")
        if code != 0:
            raise Failure(f"the program ended with status {code}; its output:\n{tail(self.program_log)}")

    def expect_requests(self, what, mark, pages, pictures):
        """Waits until the store was asked for `pages` (in this order) and then for exactly the
        set `pictures`, and for nothing else."""
        def complete():
            targets = self.targets_since(mark)
            return (targets[:len(pages)] == pages and set(targets[len(pages):]) >= set(pictures))
        try:
            self.wait_for(what, complete)
        except Failure as failure:
            raise Failure(f"{failure}; the store was asked for {self.targets_since(mark)}, "
                          f"expected {pages} then {pictures}")
        targets = self.targets_since(mark)
        extra = [t for t in targets[len(pages):] if t not in pictures]
        if extra:
            raise Failure(f"while loading {what} the store was also asked for {extra}")

    def check_detail_requests(self, mark, detail_link, previews):
        def complete():
            targets = self.targets_since(mark)
            return targets.count(detail_link) >= 2 and set(targets) >= set(previews)
        try:
            self.wait_for("the detail page (twice) and its previews", complete, timeout=20)
        except Failure as failure:
            raise Failure(f"{failure}; the store was asked for {self.targets_since(mark)}, "
                          f"expected {detail_link} twice and {previews}")
        targets = self.targets_since(mark)
        if targets.count(detail_link) != 2 or targets[0] != detail_link:
            raise Failure(f"the detail page was not read first and exactly twice: {targets}")
        # The second page read runs beside the previews, which the first page's links start.
        read = [t for t in targets if t != detail_link]
        if sorted(read) != sorted(previews):
            raise Failure(f"the previews read were {read}, expected each of {previews} once")
        extra = [t for t in targets if t != detail_link and t not in previews]
        if extra:
            raise Failure(f"the detail load also asked the store for {extra}")

    def check_download(self, address, path, mark):
        def task():
            tasks = self.aria2_tasks()
            return tasks if tasks else None
        tasks = self.wait_for("aria2 to receive a task", task, timeout=15)
        if len(tasks) != 1:
            raise Failure(f"aria2 received {len(tasks)} tasks, expected one: {tasks}")
        uris = {u["uri"] for f in tasks[0]["files"] for u in f["uris"]}
        if uris != {address}:
            raise Failure(f"aria2's task has the addresses {sorted(uris)}, expected {address}")

        gid = tasks[0]["gid"]

        def finished():
            t = self.rpc("aria2.tellStatus", gid, self.TASK_KEYS)
            if t["status"] == "error":
                raise Failure(f"aria2 could not fetch {address}: {t.get('errorMessage')}")
            return t if t["status"] == "complete" else None
        done = self.wait_for("aria2 to finish the download", finished, timeout=20)
        file_path = done["files"][0]["path"]
        if os.path.dirname(os.path.abspath(file_path)) != self.downloads:
            raise Failure(f"aria2 wrote {file_path}, outside the download folder")
        # The store logs a request once its answer is sent, which may be after aria2 is done.
        def served_sizes():
            return [size for target, status, size in self.requests()[mark:]
                    if target == path and status == 200]
        served = self.wait_for(f"the store to log that it served {path}", served_sizes, timeout=5)
        if not os.path.isfile(file_path) or os.path.getsize(file_path) != served[-1]:
            raise Failure(f"the downloaded file {file_path} is missing or not {served[-1]} bytes")
        print(f"  aria2 saved {os.path.basename(file_path)} ({served[-1]} bytes)")

    def finish(self):
        self.procs.stop_all()
        shutil.rmtree(self.work, ignore_errors=True)


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def tail(path, lines=20):
    return "\n".join(read(path).splitlines()[-lines:])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--store", required=True)
    parser.add_argument("--artifacts", required=True)
    args = parser.parse_args()

    # A terminating signal still stops everything this run started.
    def stop(signum, _frame):
        raise SystemExit(128 + signum)
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGHUP, stop)

    run = Run(args)
    started = time.monotonic()
    try:
        run.scenario()
    except Failure as failure:
        print(f"E2E FAILED: {failure}", file=sys.stderr)
        if run.program is not None:
            print(f"--- the program's output ---\n{tail(run.program_log)}", file=sys.stderr)
        print(f"Logs and screenshots: {run.artifacts}", file=sys.stderr)
        return 1
    finally:
        run.finish()
    print(f"E2E passed in {time.monotonic() - started:.1f} s; screenshots in {run.artifacts}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
