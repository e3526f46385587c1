# The web remote in headless Chromium (Selenium) against the real player,
# plug-in and launcher.
add_test(NAME e2e_web_browser
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/web/browser_test.py ${CMAKE_BINARY_DIR}/bin)
set_tests_properties(e2e_web_browser PROPERTIES TIMEOUT 300 LABELS e2e_web_browser)
