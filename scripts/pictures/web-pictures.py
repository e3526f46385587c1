#!/usr/bin/python3
"""The web remote's pictures for the README: the page in headless Chromium
at 390 x 844 (a phone, light and dark) and 1280 x 800 (a desktop), against
the real player with the plug-in on a demo playlist.
  web-pictures.py BIN_DIR OUT_DIR"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e", "web"))
from selenium.webdriver.common.by import By  # noqa: E402
from web_world import World  # noqa: E402


def settle(world, driver):
    world.wait(lambda d: d.find_element(By.ID, "player").is_displayed())
    world.wait(lambda d: d.find_element(By.ID, "title").text != "")
    world.wait(lambda d: d.execute_script("return document.getElementById('cover').complete "
                                          "&& document.getElementById('cover').naturalWidth > 0"))


def main():
    bin_dir, out = sys.argv[1], sys.argv[2]
    world = World(bin_dir)
    try:
        world.start_player()
        world.wait_for_port(world.native_port)
        shots = [("web-phone.png", 390, 844, True, "light"), ("web-phone-dark.png", 390, 844, True, "dark"),
                 ("web-desktop.png", 1280, 800, False, "light")]
        for name, width, height, mobile, scheme in shots:
            driver = world.browser(width, height, mobile)
            driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
                "features": [{"name": "prefers-color-scheme", "value": scheme}]})
            # The demo's tracks are short: each picture starts the same one.
            world.zorvactl("jump", "2")
            driver.get(world.page_url())
            settle(world, driver)
            world.wait(lambda d: d.find_element(By.ID, "state").text.lower() == "wiedergabe"
                       and d.find_element(By.ID, "elapsed").text >= "00:01")
            driver.save_screenshot(os.path.join(out, name))
            driver.quit()
            world.driver = None
    finally:
        world.close()
    print("drew", ", ".join(os.path.join(out, shot[0]) for shot in shots))


if __name__ == "__main__":
    main()
