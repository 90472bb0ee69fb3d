# Word counts of notes
library(dplyr)
library(ggplot2)

read_notes <- function(path = "notes.csv", min_words = 10L) {
  df <- read.csv(path, stringsAsFactors = FALSE)
  df$words <- sapply(strsplit(df$text, "\\s+"), length)
  df[df$words >= min_words, ]
}

notes <- read_notes()
summary <- notes %>%
  group_by(folder) %>%
  summarise(n = n(), mean_words = mean(words, na.rm = TRUE)) %>%
  arrange(desc(n))

if (nrow(summary) > 0 && !is.null(summary$folder)) {
  print(summary[1:5, ])
} else {
  warning('no notes')
}
x <- c(1.5, 2e3, 0x1F, Inf, NA, NaN, TRUE, FALSE, NULL)
f <- \(v) v^2 %% 3
ggplot(notes, aes(x = words)) + geom_histogram(bins = 30)
`odd name` <- 5; y = -3i
