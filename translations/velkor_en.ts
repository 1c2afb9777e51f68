<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru_RU">
<context>
    <name>Application</name>
    <message>
        <source>Программа уже запущена или завершена некорректно!
Если программа не запущена - завершите сеанс пользователя и повторите снова.</source>
        <translation>The program is already running or did not end properly!
If it is not running, log out and try again.</translation>
    </message>
    <message>
        <source>USB-устройство подключено</source>
        <translation>USB device connected</translation>
    </message>
    <message>
        <source>USB-устройство Velkor извлечено</source>
        <translation>Velkor USB device removed</translation>
    </message>
    <message>
        <source>Зорвин
Velkor(V%1) - USB FM радио</source>
        <translation>Zorvin
Velkor(V%1) - USB FM radio</translation>
    </message>
    <message>
        <source>Простой режим</source>
        <translation>Simple view</translation>
    </message>
    <message>
        <source>Расширенный режим</source>
        <translation>Advanced view</translation>
    </message>
    <message>
        <source>Тестовый режим</source>
        <translation>Test mode</translation>
    </message>
    <message>
        <source>Частота - %1МГц</source>
        <translation>Frequency - %1 MHz</translation>
    </message>
    <message>
        <source>Радиостанция - %1</source>
        <translation>Station - %1</translation>
    </message>
    <message>
        <source>СТЕРЕО</source>
        <translation>STEREO</translation>
    </message>
    <message>
        <source>МОНО</source>
        <translation>MONO</translation>
    </message>
    <message>
        <source>Язык интерфейса сменится при следующем запуске программы.</source>
        <translation>The interface language changes the next time the program starts.</translation>
    </message>
    <message>
        <source>Версия программы: %1</source>
        <translation>Program version: %1</translation>
    </message>
    <message>
        <source>Версия USB: %1</source>
        <translation>USB version: %1</translation>
    </message>
    <message>
        <source>Настройки: %1</source>
        <translation>Settings: %1</translation>
    </message>
    <message>
        <source>Расписание: %1</source>
        <translation>Schedule: %1</translation>
    </message>
    <message>
        <source>Лог: %1</source>
        <translation>Log: %1</translation>
    </message>
    <message>
        <source>Приёмник не подключён</source>
        <translation>Receiver not connected</translation>
    </message>
    <message>
        <source>Приёмник снова отвечает</source>
        <translation>The receiver answers again</translation>
    </message>
    <message>
        <source>Приёмник не отвечает</source>
        <translation>The receiver does not answer</translation>
    </message>
    <message>
        <source>Нет доступа к приёмнику (правило udev)</source>
        <translation>No access to the receiver (udev rule)</translation>
    </message>
    <message>
        <source>Velkor не запущена: закрывать нечего.</source>
        <translation>Velkor is not running: there is nothing to close.</translation>
    </message>
    <message>
        <source>запущенная программа не отвечает, она не закрыта.</source>
        <translation>the running program does not answer; it was not closed.</translation>
    </message>
    <message>
        <source>запущенная программа не завершилась за %1 с.</source>
        <translation>the running program did not end within %1 s.</translation>
    </message>
    <message>
        <source>радио выключится через %1</source>
        <translation>radio off in %1</translation>
    </message>
    <message>
        <source>отключение через %1</source>
        <translation>power-off in %1</translation>
    </message>
    <message>
        <source>Звук выключен</source>
        <translation>Sound off</translation>
    </message>
    <message>
        <source>Громкость - %1</source>
        <translation>Volume - %1</translation>
    </message>
    <message>
        <source>Громкость была убавлена при выключении</source>
        <translation>The volume was turned down at the power-off</translation>
    </message>
    <message>
        <source>Приёмник подключён, но не отвечает. Может помочь, если вынуть его и вставить снова.</source>
        <translation>The receiver is plugged in but does not answer. Unplugging it and plugging it in again may help.</translation>
    </message>
</context>
<context>
    <name>Autostart</name>
    <message>
        <source>Не удалось удалить %1.</source>
        <translation>Could not remove %1.</translation>
    </message>
    <message>
        <source>Не удалось записать %1: %2</source>
        <translation>Could not write %1: %2</translation>
    </message>
    <message>
        <source>папка недоступна для записи</source>
        <translation>the folder is not writable</translation>
    </message>
    <message>
        <source>реестр недоступен для записи</source>
        <translation>the registry is not writable</translation>
    </message>
</context>
<context>
    <name>Balloons</name>
    <message>
        <source>Velkor - Информация</source>
        <translation>Velkor - Information</translation>
    </message>
</context>
<context>
    <name>BandScan</name>
    <message>
        <source>Для сканирования диапазона нужен подключённый приёмник.</source>
        <translation>The band scan needs a connected receiver.</translation>
    </message>
    <message>
        <source>Идёт поиск станции: сканирование можно начать после него.</source>
        <translation>A seek is running: the scan can start after it.</translation>
    </message>
    <message>
        <source>Пороги SNR и RSSI должны быть числами: по ним сканирование находит станции.</source>
        <translation>The SNR and RSSI thresholds must be numbers: the scan finds stations by them.</translation>
    </message>
    <message>
        <source>Сканирование завершено, найдено станций: %1.</source>
        <translation>Scan finished, stations found: %1.</translation>
    </message>
    <message>
        <source>Сканирование остановлено, найдено станций: %1.</source>
        <translation>Scan stopped, stations found: %1.</translation>
    </message>
    <message>
        <source>Сканирование прервано: программа закрывается.</source>
        <translation>Scan interrupted: the program is closing.</translation>
    </message>
    <message>
        <source>Сканирование прервано: приёмник отключён.</source>
        <translation>Scan interrupted: the receiver was unplugged.</translation>
    </message>
    <message>
        <source>Сканирование прервано: приёмник не ответил.</source>
        <translation>Scan interrupted: the receiver did not answer.</translation>
    </message>
    <message>
        <source>Отметьте станции, которые нужно добавить.</source>
        <translation>Tick the stations to add.</translation>
    </message>
    <message>
        <source>Добавлено станций: %1.</source>
        <translation>Stations added: %1.</translation>
    </message>
    <message>
        <source>Уже в списке: %1.</source>
        <translation>Already in the list: %1.</translation>
    </message>
    <message>
        <source>Не поместились (список станций полон): %1.</source>
        <translation>Did not fit (the station list is full): %1.</translation>
    </message>
    <message>
        <source>Сохранять нечего: сначала просканируйте диапазон.</source>
        <translation>Nothing to save: scan the band first.</translation>
    </message>
    <message>
        <source>Сохранить CSV</source>
        <translation>Save CSV</translation>
    </message>
    <message>
        <source>CSV (*.csv);;Все файлы (*)</source>
        <translation>CSV (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>Сканирование прервано: приёмнику в это время послали другую команду.</source>
        <translation>Scan interrupted: another command was sent to the receiver meanwhile.</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Velkor - USB FM радио</source>
        <translation>Velkor - USB FM radio</translation>
    </message>
    <message>
        <source>Показать эту справку и выйти.</source>
        <translation>Show this help and exit.</translation>
    </message>
    <message>
        <source>Показать версию и выйти.</source>
        <translation>Show the version and exit.</translation>
    </message>
    <message>
        <source>Показать окно программы.</source>
        <translation>Show the program&apos;s window.</translation>
    </message>
    <message>
        <source>Следующая радиостанция.</source>
        <translation>Next station.</translation>
    </message>
    <message>
        <source>Предыдущая радиостанция.</source>
        <translation>Previous station.</translation>
    </message>
    <message>
        <source>Выключить или включить звук.</source>
        <translation>Mute or unmute the sound.</translation>
    </message>
    <message>
        <source>Настроиться на частоту 64-108 МГц.</source>
        <translation>Tune to a frequency of 64-108 MHz.</translation>
    </message>
    <message>
        <source>МГц</source>
        <translation>MHz</translation>
    </message>
    <message>
        <source>Включить радиостанцию с номером 1-30.</source>
        <translation>Tune to station number 1-30.</translation>
    </message>
    <message>
        <source>Частота &quot;%1&quot; вне диапазона 64-108 МГц.</source>
        <translation>Frequency &quot;%1&quot; is outside 64-108 MHz.</translation>
    </message>
    <message>
        <source>Номер радиостанции &quot;%1&quot; вне диапазона 1-30.</source>
        <translation>Station number &quot;%1&quot; is outside 1-30.</translation>
    </message>
    <message>
        <source>служебное слово</source>
        <translation>internal word</translation>
    </message>
    <message>
        <source>Для внутреннего использования (перезапуск после обновления, заводской тест). Другие слова, например файлы, программа пропускает.</source>
        <translation>For internal use (the restart after an update, the factory test). Other words, such as files, are passed over.</translation>
    </message>
    <message>
        <source>[служебное слово]</source>
        <translation>[internal word]</translation>
    </message>
    <message>
        <source>Неизвестный параметр «%1». Список параметров: Velkor --help</source>
        <translation>Unknown option &quot;%1&quot;. The options are listed by: Velkor --help</translation>
    </message>
    <message>
        <source>«%1» — не частота в МГц.</source>
        <translation>&quot;%1&quot; is not a frequency in MHz.</translation>
    </message>
    <message>
        <source>«%1» — не номер радиостанции.</source>
        <translation>&quot;%1&quot; is not a station number.</translation>
    </message>
    <message>
        <source>Только с VELKOR_SIMULATOR=1: отключить (unplug) или подключить (plug) приёмник, нажать на пульте выключение (remote-power) или таймер (remote-timer).</source>
        <translation>Only with VELKOR_SIMULATOR=1: unplug (unplug) or plug in (plug) the receiver, press the remote&apos;s power-off (remote-power) or timer (remote-timer) button.</translation>
    </message>
    <message>
        <source>действие</source>
        <translation>action</translation>
    </message>
    <message>
        <source>--simulate действует только с симулятором приёмника (VELKOR_SIMULATOR=1).</source>
        <translation>--simulate works only with the simulated receiver (VELKOR_SIMULATOR=1).</translation>
    </message>
    <message>
        <source>Неизвестное действие &quot;%1&quot;: unplug, plug, remote-power или remote-timer.</source>
        <translation>Unknown action &quot;%1&quot;: unplug, plug, remote-power or remote-timer.</translation>
    </message>
    <message>
        <source>Закрыть запущенную программу, как пункт меню «Выход», и дождаться её завершения.</source>
        <translation>Close the running program as its Exit menu item does, and wait until it has ended.</translation>
    </message>
    <message>
        <source>--quit не сочетается с другими действиями (%1): запустите их по отдельности.</source>
        <translation>--quit cannot be combined with other actions (%1): run them separately.</translation>
    </message>
    <message>
        <source>Выключить радио через заданное число минут (1-1440), как пункт меню «Таймер сна»; 0 отменяет таймер.</source>
        <translation>Turn the radio off in the given number of minutes (1-1440), as the menu's &quot;Sleep timer&quot; does; 0 cancels the timer.</translation>
    </message>
    <message>
        <source>мин</source>
        <translation>min</translation>
    </message>
    <message>
        <source>«%1» — не число минут.</source>
        <translation>&quot;%1&quot; is not a number of minutes.</translation>
    </message>
    <message>
        <source>Число минут &quot;%1&quot; вне диапазона 0-1440.</source>
        <translation>The number of minutes &quot;%1&quot; is outside 0-1440.</translation>
    </message>
</context>
<context>
    <name>FactoryPanel</name>
    <message>
        <source>Годных: %1   Брак: %2</source>
        <translation>Passed: %1   Failed: %2</translation>
    </message>
    <message>
        <source>Тестовый режим</source>
        <translation>Test mode</translation>
    </message>
    <message>
        <source>запись ID</source>
        <translation>write ID</translation>
    </message>
    <message>
        <source>Запуск теста</source>
        <translation>Run test</translation>
    </message>
    <message>
        <source>Идентификатор приёмника</source>
        <translation>Receiver ID</translation>
    </message>
    <message>
        <source>Идентификатор, который тест запишет в приёмник</source>
        <translation>The ID the test writes to the receiver</translation>
    </message>
    <message>
        <source>Запускать тест при каждом подключении приёмника</source>
        <translation>Run the test whenever a receiver is plugged in</translation>
    </message>
    <message>
        <source>Записывать идентификатор в приёмник</source>
        <translation>Write the ID to the receiver</translation>
    </message>
    <message>
        <source>Проверить подключённый приёмник</source>
        <translation>Test the plugged-in receiver</translation>
    </message>
</context>
<context>
    <name>FactoryTest</name>
    <message>
        <source>Ошибка записи в файл %1</source>
        <translation>Could not write to the file %1</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>Не удалось записать файл %1</source>
        <translation>Could not write the file %1</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл %1</source>
        <translation>Could not read the file %1</translation>
    </message>
    <message>
        <source>Файл %1 слишком велик (больше %2 КБ): это не файл программы.</source>
        <translation>The file %1 is too large (over %2 KB): it is not one of this program&apos;s files.</translation>
    </message>
    <message>
        <source>%1 - не обычный файл.</source>
        <translation>%1 is not a regular file.</translation>
    </message>
</context>
<context>
    <name>GradientBar</name>
    <message>
        <source>%1 из %2</source>
        <translation>%1 of %2</translation>
    </message>
</context>
<context>
    <name>Mpris</name>
    <message>
        <source>%1 МГц</source>
        <translation>%1 MHz</translation>
    </message>
</context>
<context>
    <name>PopupMenu</name>
    <message>
        <source>Показать</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Станции</source>
        <translation>Stations</translation>
    </message>
    <message>
        <source>Приёмник %1</source>
        <translation>Receiver %1</translation>
    </message>
    <message>
        <source>Станция %1</source>
        <translation>Station %1</translation>
    </message>
    <message>
        <source>Экспорт станций…</source>
        <translation>Export stations…</translation>
    </message>
    <message>
        <source>Импорт станций…</source>
        <translation>Import stations…</translation>
    </message>
    <message>
        <source>Сохранить память приёмника…</source>
        <translation>Save receiver memory…</translation>
    </message>
    <message>
        <source>Восстановить память приёмника…</source>
        <translation>Restore receiver memory…</translation>
    </message>
    <message>
        <source>Сканировать диапазон…</source>
        <translation>Scan the band…</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Вид</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Простой</source>
        <translation>Simple</translation>
    </message>
    <message>
        <source>Расширенный</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>Тестовый</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Свернуть при запуске</source>
        <translation>Minimized at start</translation>
    </message>
    <message>
        <source>Системные сообщения</source>
        <translation>System messages</translation>
    </message>
    <message>
        <source>Вести лог действий</source>
        <translation>Keep an action log</translation>
    </message>
    <message>
        <source>Запускать при входе в систему</source>
        <translation>Start at login</translation>
    </message>
    <message>
        <source>Язык</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Новинки Зорвин</source>
        <translation>Zorvin news</translation>
    </message>
    <message>
        <source>Помощь</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Инфо</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Обновление</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Свернуть</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Отменить таймер отключения</source>
        <translation>Cancel the power-off timer</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Скрыть</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>Обновление: установите новую версию установщиком</source>
        <translation>Update: install the new version with its installer</translation>
    </message>
    <message>
        <source>Кнопка выключения пульта</source>
        <translation>Remote's power button</translation>
    </message>
    <message>
        <source>Кнопка выключения пульта: не действует</source>
        <translation>Remote's power button: does nothing</translation>
    </message>
    <message>
        <source>Кнопка выключения пульта: закрывает программу</source>
        <translation>Remote's power button: closes the program</translation>
    </message>
    <message>
        <source>Кнопка выключения пульта: выключает компьютер</source>
        <translation>Remote's power button: shuts the computer down</translation>
    </message>
    <message>
        <source>Таймер пульта: %1 мин</source>
        <translation>Remote's timer: %1 min</translation>
    </message>
    <message>
        <source>Таймер сна</source>
        <translation>Sleep timer</translation>
    </message>
    <message>
        <source>Выключить радио через %1 мин</source>
        <translation>Turn the radio off in %1 min</translation>
    </message>
    <message>
        <source>и выключить компьютер</source>
        <translation>and shut the computer down</translation>
    </message>
    <message>
        <source>Отменить</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>PowerOffTimer</name>
    <message>
        <source>Таймер отключения отменён</source>
        <translation>Power-off timer cancelled</translation>
    </message>
    <message>
        <source>Выключение будет произведено через 5 секунд!</source>
        <translation>The computer will shut down in 5 seconds!</translation>
    </message>
    <message>
        <source>Задействован таймер отключения (%1 секунд)!</source>
        <translation>Power-off timer started (%1 seconds)!</translation>
    </message>
    <message>
        <source>Радио выключится через %1 мин</source>
        <translation>The radio turns off in %1 min</translation>
    </message>
    <message>
        <source>Радио выключится через %1 с.</source>
        <translation>The radio turns off in %1 s.</translation>
    </message>
    <message>
        <source>Компьютер выключится через %1 с.</source>
        <translation>The computer shuts down in %1 s.</translation>
    </message>
    <message>
        <source>Щёлкните здесь или выберите «Отменить» в меню, чтобы отменить.</source>
        <translation>Click here, or choose &quot;Cancel&quot; in the menu, to cancel.</translation>
    </message>
    <message>
        <source>Таймер выключения радио отменён</source>
        <translation>Sleep timer cancelled</translation>
    </message>
    <message>
        <source>Радио выключено по таймеру</source>
        <translation>The sleep timer turned the radio off</translation>
    </message>
</context>
<context>
    <name>Radio</name>
    <message>
        <source>Недопустимое значение параметра SNR!</source>
        <translation>Invalid SNR value!</translation>
    </message>
    <message>
        <source>Недопустимое значение параметра RSSI!</source>
        <translation>Invalid RSSI value!</translation>
    </message>
    <message>
        <source>Текущее значение SNR</source>
        <translation>Current SNR</translation>
    </message>
    <message>
        <source>Текущее значение RSSI</source>
        <translation>Current RSSI</translation>
    </message>
    <message>
        <source>Текущее значение SNR=%1</source>
        <translation>Current SNR=%1</translation>
    </message>
    <message>
        <source>Текущее значение RSSI=%1</source>
        <translation>Current RSSI=%1</translation>
    </message>
    <message>
        <source>Идёт сканирование диапазона</source>
        <translation>Band scan in progress</translation>
    </message>
</context>
<context>
    <name>RadioPanel</name>
    <message>
        <source>Частота</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>Изменение громкости</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Выключение / включение звука (MUTE)</source>
        <translation>Sound off / on (MUTE)</translation>
    </message>
    <message>
        <source>Выбор уровня баса</source>
        <translation>Bass level</translation>
    </message>
    <message>
        <source>отключен</source>
        <translation>off</translation>
    </message>
    <message>
        <source>низкий</source>
        <translation>low</translation>
    </message>
    <message>
        <source>средний</source>
        <translation>medium</translation>
    </message>
    <message>
        <source>высокий</source>
        <translation>high</translation>
    </message>
    <message>
        <source> Настройка </source>
        <translation> Tuning </translation>
    </message>
    <message>
        <source>Настройки радиостанций, поиска</source>
        <translation>Station and seek settings</translation>
    </message>
    <message>
        <source>Перестройка частоты (шаг 50кГц)</source>
        <translation>Tune the frequency (50 kHz steps)</translation>
    </message>
    <message>
        <source>Автоматический поиск станции по критерию SNR/RSSI</source>
        <translation>Seek a station by SNR/RSSI</translation>
    </message>
    <message>
        <source>Остановка автопоиска</source>
        <translation>Stop the seek</translation>
    </message>
    <message>
        <source>Критерий поиска радиостанции по отношению сигнал/шум, SNR=1...255 (Enter - запись в приёмник)</source>
        <translation>Seek threshold for the signal-to-noise ratio, SNR=1...255 (Enter writes it to the receiver)</translation>
    </message>
    <message>
        <source>Критерий поиска радиостанции по мощности сигнала, RSSI=1...31 (Enter - запись в приёмник)</source>
        <translation>Seek threshold for the signal strength, RSSI=1...31 (Enter writes it to the receiver)</translation>
    </message>
    <message>
        <source>Текущее значение SNR</source>
        <translation>Current SNR</translation>
    </message>
    <message>
        <source>Текущее значение RSSI</source>
        <translation>Current RSSI</translation>
    </message>
    <message>
        <source>Изменение текущей частоты приемника</source>
        <translation>Change the receiver&apos;s frequency</translation>
    </message>
    <message>
        <source>Стерео</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Выбор режима моно/стерео</source>
        <translation>Mono or stereo</translation>
    </message>
    <message>
        <source>Состояние приёмника</source>
        <translation>Receiver state</translation>
    </message>
    <message>
        <source>Громкость</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Выключить звук</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>Усиление баса</source>
        <translation>Bass boost</translation>
    </message>
    <message>
        <source>Перестройка частоты</source>
        <translation>Frequency step</translation>
    </message>
    <message>
        <source>Частота выше</source>
        <translation>Frequency up</translation>
    </message>
    <message>
        <source>Частота ниже</source>
        <translation>Frequency down</translation>
    </message>
    <message>
        <source>Автопоиск</source>
        <translation>Seek</translation>
    </message>
    <message>
        <source>Поиск вверх</source>
        <translation>Seek up</translation>
    </message>
    <message>
        <source>Поиск вниз</source>
        <translation>Seek down</translation>
    </message>
    <message>
        <source>Остановить поиск</source>
        <translation>Stop seeking</translation>
    </message>
    <message>
        <source>Порог SNR</source>
        <translation>SNR threshold</translation>
    </message>
    <message>
        <source>Порог RSSI</source>
        <translation>RSSI threshold</translation>
    </message>
    <message>
        <source>Настройка частоты</source>
        <translation>Frequency tuning</translation>
    </message>
    <message>
        <source>%1 МГц</source>
        <translation>%1 MHz</translation>
    </message>
    <message>
        <source>Звук выключен</source>
        <translation>Sound off</translation>
    </message>
    <message>
        <source>Звук включён</source>
        <translation>Sound on</translation>
    </message>
    <message>
        <source>Время до выключения</source>
        <translation>Time until off</translation>
    </message>
    <message>
        <source>частота ещё не прочитана</source>
        <translation>frequency not read yet</translation>
    </message>
</context>
<context>
    <name>ReceiverBackup</name>
    <message>
        <source>Память приёмника (*.txt);;Все файлы (*)</source>
        <translation>Receiver memory (*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>громкость</source>
        <translation>volume</translation>
    </message>
    <message>
        <source>канал при включении</source>
        <translation>channel at power-on</translation>
    </message>
    <message>
        <source>пресет %1</source>
        <translation>preset %1</translation>
    </message>
    <message>
        <source>усиление басов</source>
        <translation>bass boost</translation>
    </message>
    <message>
        <source>моно</source>
        <translation>mono</translation>
    </message>
    <message>
        <source>порог SNR</source>
        <translation>SNR threshold</translation>
    </message>
    <message>
        <source>порог RSSI</source>
        <translation>RSSI threshold</translation>
    </message>
    <message>
        <source>резерв</source>
        <translation>reserved</translation>
    </message>
    <message>
        <source>это не копия памяти приёмника</source>
        <translation>this is not a copy of the receiver&apos;s memory</translation>
    </message>
    <message>
        <source>ожидалось «имя=значение»</source>
        <translation>expected &quot;name=value&quot;</translation>
    </message>
    <message>
        <source>неверный ID</source>
        <translation>invalid ID</translation>
    </message>
    <message>
        <source>неверная версия</source>
        <translation>invalid version</translation>
    </message>
    <message>
        <source>неверная ячейка «%1»</source>
        <translation>invalid cell &quot;%1&quot;</translation>
    </message>
    <message>
        <source>нет ID или версии</source>
        <translation>no ID or version</translation>
    </message>
    <message>
        <source>нет ячейки %1</source>
        <translation>cell %1 is missing</translation>
    </message>
    <message>
        <source>Не удалось прочитать ячейку %1 памяти приёмника.</source>
        <translation>Could not read cell %1 of the receiver&apos;s memory.</translation>
    </message>
    <message>
        <source>Для сохранения памяти нужен подключённый приёмник.</source>
        <translation>Saving the memory needs a connected receiver.</translation>
    </message>
    <message>
        <source>Не удалось прочитать ID и версию приёмника.</source>
        <translation>Could not read the receiver&apos;s ID and version.</translation>
    </message>
    <message>
        <source>Сохранить память приёмника</source>
        <translation>Save the receiver&apos;s memory</translation>
    </message>
    <message>
        <source>Для восстановления памяти нужен подключённый приёмник.</source>
        <translation>Restoring the memory needs a connected receiver.</translation>
    </message>
    <message>
        <source>Восстановить память приёмника</source>
        <translation>Restore the receiver&apos;s memory</translation>
    </message>
    <message>
        <source>Файл %1, строка %2: %3.</source>
        <translation>File %1, line %2: %3.</translation>
    </message>
    <message>
        <source>Не удалось прочитать ID приёмника.</source>
        <translation>Could not read the receiver&apos;s ID.</translation>
    </message>
    <message>
        <source>Копия снята с приёмника ID %1, подключён приёмник ID %2. Продолжить?</source>
        <translation>The copy was taken from receiver ID %1, the connected receiver is ID %2. Continue?</translation>
    </message>
    <message>
        <source>Восстановление памяти приёмника</source>
        <translation>Restoring the receiver&apos;s memory</translation>
    </message>
    <message>
        <source>Память приёмника уже совпадает с копией.</source>
        <translation>The receiver&apos;s memory already matches the copy.</translation>
    </message>
    <message>
        <source>Память приёмника восстановлена.</source>
        <translation>The receiver&apos;s memory has been restored.</translation>
    </message>
    <message>
        <source>%1 МГц</source>
        <translation>%1 MHz</translation>
    </message>
    <message>
        <source>отключено</source>
        <translation>off</translation>
    </message>
    <message>
        <source>низкое</source>
        <translation>low</translation>
    </message>
    <message>
        <source>среднее</source>
        <translation>medium</translation>
    </message>
    <message>
        <source>высокое</source>
        <translation>high</translation>
    </message>
    <message>
        <source>моно/стерео</source>
        <translation>mono/stereo</translation>
    </message>
    <message>
        <source>стерео</source>
        <translation>stereo</translation>
    </message>
    <message>
        <source>Память приёмника сохранена, файл %1.</source>
        <translation>The receiver&apos;s memory is saved, file %1.</translation>
    </message>
    <message>
        <source>Будут изменены настройки приёмника:</source>
        <translation>These settings of the receiver will change:</translation>
    </message>
    <message>
        <source>Не записались: %1.</source>
        <translation>Not written: %1.</translation>
    </message>
    <message>
        <source>Приёмник сразу перейдёт на новые значения.</source>
        <translation>The receiver switches to the new values at once.</translation>
    </message>
</context>
<context>
    <name>ScanPlot</name>
    <message>
        <source>МГц</source>
        <translation>MHz</translation>
    </message>
</context>
<context>
    <name>ScanWindow</name>
    <message>
        <source>Сканирование диапазона</source>
        <translation>Band scan</translation>
    </message>
    <message>
        <source>100 кГц</source>
        <translation>100 kHz</translation>
    </message>
    <message>
        <source>50 кГц</source>
        <translation>50 kHz</translation>
    </message>
    <message>
        <source>Старт</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>От, МГц:</source>
        <translation>From, MHz:</translation>
    </message>
    <message>
        <source>до, МГц:</source>
        <translation>to, MHz:</translation>
    </message>
    <message>
        <source>Шаг:</source>
        <translation>Step:</translation>
    </message>
    <message>
        <source>Добавить в список станций</source>
        <translation>Add to the station list</translation>
    </message>
    <message>
        <source>Сохранить CSV…</source>
        <translation>Save CSV…</translation>
    </message>
    <message>
        <source>Сохранить рисунок PNG…</source>
        <translation>Save PNG picture…</translation>
    </message>
    <message>
        <source>Найденные станции:</source>
        <translation>Stations found:</translation>
    </message>
    <message>
        <source>Границы диапазона — числа от 64 до 108 МГц.</source>
        <translation>The range limits are numbers from 64 to 108 MHz.</translation>
    </message>
    <message>
        <source>Осталось %1:%2</source>
        <translation>Left %1:%2</translation>
    </message>
    <message>
        <source>%1 МГц   SNR %2   RSSI %3</source>
        <translation>%1 MHz   SNR %2   RSSI %3</translation>
    </message>
    <message>
        <source>Сохранить рисунок</source>
        <translation>Save the picture</translation>
    </message>
    <message>
        <source>PNG (*.png)</source>
        <translation>PNG (*.png)</translation>
    </message>
    <message>
        <source>Начало диапазона (%1 МГц) выше его конца (%2 МГц): укажите сначала меньшую частоту.</source>
        <translation>The start of the range (%1 MHz) is above its end (%2 MHz): give the lower frequency first.</translation>
    </message>
    <message>
        <source>Идёт сканирование.</source>
        <translation>A scan is running.</translation>
    </message>
    <message>
        <source>Сначала просканируйте диапазон.</source>
        <translation>Scan the band first.</translation>
    </message>
    <message>
        <source>Начать сканирование диапазона</source>
        <translation>Start the band scan</translation>
    </message>
    <message>
        <source>Добавить отмеченные станции в список станций</source>
        <translation>Add the ticked stations to the station list</translation>
    </message>
    <message>
        <source>Станций не найдено.</source>
        <translation>No stations were found.</translation>
    </message>
    <message>
        <source>Отметьте станции, которые нужно добавить.</source>
        <translation>Tick the stations to add.</translation>
    </message>
    <message>
        <source>Сохранить измерения в файл CSV</source>
        <translation>Save the measurements to a CSV file</translation>
    </message>
    <message>
        <source>Сохранить график в файл PNG</source>
        <translation>Save the plot to a PNG file</translation>
    </message>
</context>
<context>
    <name>Schedule</name>
    <message>
        <source>Расписание, строка %1: %2 МГц, громкость %3</source>
        <translation>Schedule, line %1: %2 MHz, volume %3</translation>
    </message>
    <message>
        <source>Расписание, строка %1: громкость %2</source>
        <translation>Schedule, line %1: volume %2</translation>
    </message>
</context>
<context>
    <name>SettingsFile</name>
    <message>
        <source>Файл настроек %1 только для чтения: изменения этого сеанса не будут сохранены.</source>
        <translation>The settings file %1 is read-only: changes made in this session will not be kept.</translation>
    </message>
</context>
<context>
    <name>StationBook</name>
    <message>
        <source>Добавление радиостанции</source>
        <translation>Add a station</translation>
    </message>
    <message>
        <source>Введите имя</source>
        <translation>Enter a name</translation>
    </message>
    <message>
        <source>Переименование радиостанции</source>
        <translation>Rename the station</translation>
    </message>
    <message>
        <source>Введите новое имя</source>
        <translation>Enter the new name</translation>
    </message>
    <message>
        <source>Удалить &quot;%1&quot;?</source>
        <translation>Delete &quot;%1&quot;?</translation>
    </message>
    <message>
        <source>Удаление радиостанции</source>
        <translation>Delete a station</translation>
    </message>
    <message>
        <source>Недопустимое значение частоты радиостанции %1!</source>
        <translation>Invalid frequency of station %1!</translation>
    </message>
    <message>
        <source>Радиостанции 1-6 записаны в приёмник.</source>
        <translation>Stations 1-6 are written to the receiver.</translation>
    </message>
</context>
<context>
    <name>StationNames</name>
    <message>
        <source>Радиостанция USB %1</source>
        <translation>Station USB %1</translation>
    </message>
    <message>
        <source>Радиостанция %1</source>
        <translation>Station %1</translation>
    </message>
    <message>
        <source>%1 МГц</source>
        <translation>%1 MHz</translation>
    </message>
</context>
<context>
    <name>StationTransfer</name>
    <message>
        <source>CSV (*.csv);;Все файлы (*)</source>
        <translation>CSV (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>добавить</source>
        <translation>add</translation>
    </message>
    <message>
        <source>уже в списке</source>
        <translation>already listed</translation>
    </message>
    <message>
        <source>нет места</source>
        <translation>no room</translation>
    </message>
    <message>
        <source>текст не в кодировке UTF-8</source>
        <translation>the text is not UTF-8</translation>
    </message>
    <message>
        <source>файл пуст</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>ожидались два поля: имя и частота</source>
        <translation>expected two fields: name and frequency</translation>
    </message>
    <message>
        <source>нет имени станции</source>
        <translation>no station name</translation>
    </message>
    <message>
        <source>«%1» не частота в МГц</source>
        <translation>&quot;%1&quot; is not a frequency in MHz</translation>
    </message>
    <message>
        <source>Экспорт станций</source>
        <translation>Export stations</translation>
    </message>
    <message>
        <source>Импорт станций</source>
        <translation>Import stations</translation>
    </message>
    <message>
        <source>Файл %1, строка %2: %3.
Список станций не изменён.</source>
        <translation>File %1, line %2: %3.
The station list is unchanged.</translation>
    </message>
    <message>
        <source>Добавить к списку (%1 из %2):
%3
Заменить список (%4 из %2):
%5</source>
        <translation>Add to the list (%1 of %2):
%3
Replace the list (%4 of %2):
%5</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Заменить</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Знаков, которых нет в кодировке Windows-1251, список станций не хранит: они будут заменены на «?», как показано после «→».</source>
        <translation>The station list cannot keep characters outside the Windows-1251 encoding: they will be replaced with «?», as shown after «→».</translation>
    </message>
    <message>
        <source>нет заголовка «%1»</source>
        <translation>no &quot;%1&quot; header</translation>
    </message>
    <message>
        <source>Станций сохранено: %1, файл %2.</source>
        <translation>Stations saved: %1, file %2.</translation>
    </message>
    <message>
        <source>вне диапазона 64–108</source>
        <translation>outside 64–108</translation>
    </message>
    <message>
        <source>ожидались два поля: имя и частота, а их %1</source>
        <translation>expected two fields: name and frequency, found %1</translation>
    </message>
    <message>
        <source>Заменить удалит из списка (%1):
%2</source>
        <translation>Replace removes from the list (%1):
%2</translation>
    </message>
</context>
<context>
    <name>StationsPanel</name>
    <message>
        <source>Переключение сохраненных радиостанций</source>
        <translation>Switch between saved stations</translation>
    </message>
    <message>
        <source>Имя текущей радиостанции</source>
        <translation>Current station name</translation>
    </message>
    <message>
        <source> Радиостанции 1-6 </source>
        <translation> Stations 1-6 </translation>
    </message>
    <message>
        <source>Сохраненные в приёмнике радиостанцииэ</source>
        <translation>Stations saved in the receiver</translation>
    </message>
    <message>
        <source>Станция %1</source>
        <translation>Station %1</translation>
    </message>
    <message>
        <source>прочитать</source>
        <translation>read</translation>
    </message>
    <message>
        <source>Чтение частот радиостанций, сохраненных в приёмнике</source>
        <translation>Read the station frequencies saved in the receiver</translation>
    </message>
    <message>
        <source>записать</source>
        <translation>write</translation>
    </message>
    <message>
        <source>Запись частот радиостанций в приёмник</source>
        <translation>Write the station frequencies to the receiver</translation>
    </message>
    <message>
        <source>Добавление радиостанции с текущей частотой</source>
        <translation>Add a station at the current frequency</translation>
    </message>
    <message>
        <source>Переименование текущей радиостанции</source>
        <translation>Rename the current station</translation>
    </message>
    <message>
        <source>Удаление текущей радиостанции</source>
        <translation>Delete the current station</translation>
    </message>
    <message>
        <source>Переключение станций</source>
        <translation>Station switch</translation>
    </message>
    <message>
        <source>Предыдущая станция</source>
        <translation>Previous station</translation>
    </message>
    <message>
        <source>Следующая станция</source>
        <translation>Next station</translation>
    </message>
    <message>
        <source>Станция %1, МГц</source>
        <translation>Station %1, MHz</translation>
    </message>
    <message>
        <source>Прочитать станции из приёмника</source>
        <translation>Read stations from the receiver</translation>
    </message>
    <message>
        <source>Записать станции в приёмник</source>
        <translation>Write stations to the receiver</translation>
    </message>
    <message>
        <source>Добавить станцию</source>
        <translation>Add station</translation>
    </message>
    <message>
        <source>Переименовать станцию</source>
        <translation>Rename station</translation>
    </message>
    <message>
        <source>Удалить станцию</source>
        <translation>Delete station</translation>
    </message>
    <message>
        <source>Станция без имени</source>
        <translation>Unnamed station</translation>
    </message>
    <message>
        <source>Нет станции</source>
        <translation>No station</translation>
    </message>
    <message>
        <source>чтение…</source>
        <translation>reading…</translation>
    </message>
</context>
<context>
    <name>TMain</name>
    <message>
        <source>м</source>
        <translation>v</translation>
    </message>
    <message>
        <source>Смена вида Простой / Расширенный</source>
        <translation>Switch view: Simple / Advanced</translation>
    </message>
    <message>
        <source>Свернуть - Esc</source>
        <translation>Minimize - Esc</translation>
    </message>
    <message>
        <source>Закрыть - Alt+F4</source>
        <translation>Close - Alt+F4</translation>
    </message>
    <message>
        <source>Свернуть</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>ТАЛВИР - Velkor</source>
        <translation>TALVIR - Velkor</translation>
    </message>
    <message>
        <source>Сменить вид</source>
        <translation>Switch view</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Управление USB FM-радиоприёмником</source>
        <translation>USB FM radio receiver control</translation>
    </message>
    <message>
        <source>Открыть папку настроек</source>
        <translation>Open settings folder</translation>
    </message>
    <message>
        <source>Радио выключится через</source>
        <translation>The radio turns off in</translation>
    </message>
    <message>
        <source>Компьютер выключится через</source>
        <translation>The computer shuts down in</translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message>
        <source>Окно свёрнуто. Вернуть его: запустите Velkor ещё раз или выполните «Velkor --show».</source>
        <translation>The window is minimised. To bring it back, start Velkor again or run «Velkor --show».</translation>
    </message>
</context>
<context>
    <name>UpdateInstaller</name>
    <message>
        <source>прежняя копия программы не завершилась.</source>
        <translation>the previous copy of the program did not end.</translation>
    </message>
    <message>
        <source>загруженный файл не найден.</source>
        <translation>the downloaded file was not found.</translation>
    </message>
    <message>
        <source>загруженный файл не подписан издателем программы.</source>
        <translation>the downloaded file is not signed by the program&apos;s publisher.</translation>
    </message>
    <message>
        <source>папка программы не принимает запись.</source>
        <translation>the program&apos;s folder cannot be written.</translation>
    </message>
    <message>
        <source>Обновление не установлено: %1
Программа продолжит работу в прежней версии.</source>
        <translation>The update was not installed: %1
The program keeps running in its previous version.</translation>
    </message>
    <message>
        <source>новая версия требует других библиотек; установите её заново.</source>
        <translation>the new version needs other libraries; install it anew.</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>Доступна новая версия программы, но эта сборка не может проверить подлинность обновлений.
Установите новую версию вручную.</source>
        <translation>A new version of the program is available, but this build cannot verify updates.
Please install the new version yourself.</translation>
    </message>
    <message>
        <source>Загрузка обновления :</source>
        <translation>Download the update:</translation>
    </message>
    <message>
        <source>Доступна новая версия программы!</source>
        <translation>A new version of the program is available!</translation>
    </message>
    <message>
        <source>Загрузка обновления завершена.
Требуется перезапуск.</source>
        <translation>The update has been downloaded.
A restart is needed.</translation>
    </message>
    <message>
        <source>Загрузка обновления завершена. Программа будет перезапущена.
Старая версия программы будет сохранена как %1</source>
        <translation>The update has been downloaded. The program will restart.
The old version will be kept as %1</translation>
    </message>
    <message>
        <source>Новая версия программы требует других библиотек и не может заменить эту копию.
Установите её заново: установщиком или архивом с сайта программы.</source>
        <translation>The new version of the program needs other libraries and cannot replace this copy.
Install it anew: with its installer or the archive from the program&apos;s website.</translation>
    </message>
</context>
</TS>
