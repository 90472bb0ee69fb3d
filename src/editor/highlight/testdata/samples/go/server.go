// Package server serves notes over HTTP.
package server

import (
	"context"
	"fmt"
	"net/http"
	"time"
)

type Note struct {
	ID    string    `json:"id"`
	Title string    `json:"title,omitempty"`
	At    time.Time `json:"at"`
}

type Store interface {
	Get(ctx context.Context, id string) (*Note, error)
}

func Handler(s Store) http.HandlerFunc {
	return func(w http.ResponseWriter, r *http.Request) {
		ctx, cancel := context.WithTimeout(r.Context(), 2*time.Second)
		defer cancel()
		n, err := s.Get(ctx, r.URL.Query().Get("id"))
		if err != nil {
			http.Error(w, err.Error(), http.StatusNotFound)
			return
		}
		ch := make(chan int, 3)
		go func() { ch <- len(n.Title) }()
		select {
		case v := <-ch:
			fmt.Fprintf(w, "%s: %d runes, %v\n", n.Title, v, 1e3+0x1F+'a')
		case <-ctx.Done():
		}
	}
}
